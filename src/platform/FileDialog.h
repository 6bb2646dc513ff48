#pragma once
// Choosing a file to open or save, and showing a folder in the desktop's
// file manager. Tests replace each with a hook, as they do the message
// boxes; the hooks run on the user-interface thread.
//
// Thread contract: user-interface thread.

#include <QWidget>
#include <functional>

#include "CString.h"

struct FileDialogRequest {
    bool save = false;
    CString title;
    CString folder;    // where the dialog starts
    CString fileName;  // proposed name (save)
    CString filter;    // e.g. u"Settings files (*.json);;All files (*)"
    CString suffix;    // added to a saved name that has none, e.g. u"json"
    QWidget* owner = nullptr;
};

// The chosen path, or empty when the user cancelled.
using FileDialogHook = std::function<CString(const FileDialogRequest&)>;
// Returns the hook that was set before; an empty hook shows real dialogs.
FileDialogHook SetFileDialogHook(FileDialogHook hook);
CString GetFileName(FileDialogRequest request);

// True when the desktop took the request.
using OpenFolderHook = std::function<bool(const CString& folder)>;
OpenFolderHook SetOpenFolderHook(OpenFolderHook hook);
bool OpenFolder(const CString& folder);
