/*
 * Asks the user for a path or opens a folder on the desktop, through a hook when one is set and
 * through Qt otherwise. An unset hook is an empty std::function, which is what both entry points
 * test.
 */
#include "FileDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "Wnd.h"

namespace {

// Touched on the user-interface thread only.
FileDialogHook g_fileHook;
OpenFolderHook g_folderHook;

CString ShowQtFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(request.owner, ToQString(request.title), ToQString(request.folder),
                       ToQString(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.suffix.IsEmpty()) dialog.setDefaultSuffix(ToQString(request.suffix));
    if (!request.fileName.IsEmpty()) dialog.selectFile(ToQString(request.fileName));
    // Cancelling and an empty selection both come back as the empty path, so callers have one case
    // to test.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return FromQString(dialog.selectedFiles().front());
}

}  // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    // After the swap the parameter holds the former hook, so a caller can restore it later by
    // passing it back.
    std::swap(g_fileHook, hook);
    return hook;
}

CString GetFileName(FileDialogRequest request) {
    // Filled in before the hook is chosen, so a hook sees the same owner a real dialog would get.
    if (request.owner == nullptr) request.owner = QApplication::activeWindow();
    return g_fileHook ? g_fileHook(request) : ShowQtFileDialog(request);
}

OpenFolderHook SetOpenFolderHook(OpenFolderHook hook) {
    std::swap(g_folderHook, hook);
    return hook;
}

bool OpenFolder(const CString& folder) {
    if (g_folderHook) return g_folderHook(folder);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(folder)));
}
