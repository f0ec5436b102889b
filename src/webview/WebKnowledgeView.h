#pragma once

// The knowledge-base documents (".mht" web archives) and the pages of the web-page window
// rendered by Qt WebEngine. Only the
// program links this folder: the tests show documents through a view of their own, so no
// test starts a browser process.

// Before the QApplication exists: the settings Qt WebEngine needs at start (shared
// OpenGL contexts; run as root, as the demo may be, Chromium needs its sandbox off).
void PrepareWebEngine();

// Installs the web view as the knowledge browser's view (knowledge/KnowledgeView.h).
void InstallWebKnowledgeView();

// Installs the web view as the browser of the web-page window (prescription/WebPageView.h).
void InstallWebPageView();
