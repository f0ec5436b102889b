#pragma once
#include <QString>

// A child window of the main window that edits a document file in place: the
// word-processor request document of the request pages. While it is active the main
// window's hidden file menu "保存" (NSave) asks it to write the document, then stores
// the file into the request's form row (SaveRequestDocument).
class IInPlaceDocumentWindow {
public:
    virtual ~IInPlaceDocumentWindow() = default;
    // Writes the document to FileName as a document file; the window's file name and
    // caption become FileName and its modified flag is cleared. Throws std::exception
    // with the reason when the file cannot be written.
    virtual void SaveOleDocument(const QString& fileName) = 0;
};
