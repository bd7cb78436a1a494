#pragma once

#include <QByteArray>
#include <QString>

// Writing a file so that it is never left partly written: the bytes go to a
// new file beside it, reach the disk, and only then take the old file's
// place. A failure leaves the old file as it was and gives the system's own
// text of the reason ("No space left on device"), never a guess.
namespace platform
{

// The file a write of fileName replaces: through symbolic links to the file
// they name, so that a link stays a link. False with the reason when the
// links cannot be followed.
bool WriteTarget(const QString &fileName, QString &target, QString &reason);

// Writes all of bytes to a new file in target's folder, on the disk when this
// returns, with target's permissions (and, where allowed, its owner) when it
// exists. The new file's name, or an empty text with the reason; nothing is
// left behind on failure.
QString WriteTemporaryBeside(const QString &target, const QByteArray &bytes, QString &reason);

// Renames temp over target and syncs the folder's entry; on failure temp is
// removed and target is as it was.
bool PutInPlace(const QString &temp, const QString &target, QString &reason);

// WriteTarget, WriteTemporaryBeside and PutInPlace: fileName holds bytes, or
// is as it was and reason says why not.
bool ReplaceFile(const QString &fileName, const QByteArray &bytes, QString &reason);

// Tests where no full disk can be mounted: every write into a file whose
// name contains `part` fails with the error number `error` (errno). An error
// of 0 ends it.
void InjectWriteFault(const QString &part, int error);

} // namespace platform
