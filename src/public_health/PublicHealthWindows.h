#pragma once

// Registers the public-health windows with the window registry: the report card in its
// two layouts, "TfrmCR_CRBDJ0" and "TfrmCR_CRBDJ0_NEW"; and installs how ShowReportCard
// (common/ReportCardOpening.h) shows the configured one, modally, freed when it closes.
void RegisterPublicHealthWindows();
