#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tirno {

// The new content of one file.
struct FileContent {
    QString path;
    QByteArray bytes;
};

// Replaces every file of `files` whole, or none of them, so that a full disk, a removed medium
// or a killed panel never leaves a file cut short or a pair of files that disagree. Each file
// is first written to a temporary file beside it, every write, the flush to the disk and the
// close checked; only when all of them are on the disk are they renamed over their targets,
// in order, and a rename that fails puts back the files renamed before it.
//
// True when every file holds its new content. Otherwise false, with `error` naming the file
// and the reason and then saying either that nothing was replaced, or, when a file could not
// be put back, which files hold their new content all the same. A new file gets the usual
// permissions (0666 less the umask), a replaced one keeps its own.
//
// The targets must be regular files or missing: a link is replaced, not followed, and a
// device would be replaced by a regular file (the caller resolves and refuses them).
bool replaceFilesWhole(const std::vector<FileContent>& files, QString& error);

// Why replaceFilesWhole could not put a file at `path`: its directory does not let this user
// create and rename files (a read-only file system, no permission). Nothing when it does.
std::optional<QString> cannotReplaceAt(const QString& path);

// What is at `path`, links followed, when it is something other than a regular file: "a
// directory", "a character device", "a block device", "a FIFO", "a socket", "a link to
// nothing". Nothing for a regular file and for a path where nothing is.
std::optional<QString> notARegularFile(const QString& path);

} // namespace tirno
