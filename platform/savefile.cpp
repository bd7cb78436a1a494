/*
 * Replaces a file's contents without ever leaving it half written. ReplaceFile first resolves
 * symbolic links with WriteTarget. It then writes a uniquely named temporary file in the same
 * folder and syncs it with WriteTemporaryBeside. Finally PutInPlace renames that file over the
 * target and syncs the folder. Every step reports failure through the shared reason text, taken
 * from strerror. A mutex-guarded fault setting lets tests make WriteAll fail for chosen file
 * names.
 */
#include "platform/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Guards faultPart and faultError, which InjectWriteFault sets from any thread while writes read
// them.
std::mutex faultLock;
QString faultPart;
int faultError = 0;

// Matches on the target's name, not the temporary's, since WriteTemporaryBeside passes target to
// WriteAll.
int InjectedError(const QString &fileName)
{
    const std::lock_guard<std::mutex> lock(faultLock);
    return faultError != 0 && fileName.contains(faultPart) ? faultError : 0;
}

QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of data; 0 or the error number.
int WriteAll(int fd, const QByteArray &data, const QString &fileName)
{
    if (const int injected = InjectedError(fileName))
        return injected;
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        // A short write is followed by another call for the rest: with 10 bytes left and n = 4, p
        // advances 4 and 6 remain.
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that accepts nothing would loop forever, so it ends the loop as an I/O error.
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

} // namespace

bool WriteTarget(const QString &fileName, QString &target, QString &reason)
{
    QString p = fileName;
    // At most 40 links are followed, so a loop of links ends with ELOOP instead of running on.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(p);
        if (!info.isSymLink()) {
            target = p;
            return true;
        }
        const QString link = info.symLinkTarget();
        if (link.isEmpty()) {
            reason = SystemText(EINVAL);
            return false;
        }
        p = link;
    }
    reason = SystemText(ELOOP);
    return false;
}

QString WriteTemporaryBeside(const QString &target, const QByteArray &bytes, QString &reason)
{
    const QByteArray targetName = QFile::encodeName(target);
    QString temp;
    int fd = -1;
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        temp = target +
               QStringLiteral(".%1~").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // O_EXCL makes the name ours alone; only EEXIST tries another random name, up to 20 times,
        // and any other error ends at once.
        fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            reason = SystemText(errno);
            return {};
        }
    }
    if (fd < 0) {
        reason = SystemText(EEXIST);
        return {};
    }
    int error = 0;
    struct stat old;
    if (::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        // Another owner is kept only where the system lets us; the mode always.
        [[maybe_unused]] const int owner = ::fchown(fd, old.st_uid, old.st_gid);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            error = errno;
    }
    if (error == 0)
        error = WriteAll(fd, bytes, target);
    // On the disk, not only in the system's cache, before it replaces anything.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is released even on EINTR, so that error alone does not fail the write.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error != 0) {
        ::unlink(QFile::encodeName(temp).constData());
        reason = SystemText(error);
        return {};
    }
    return temp;
}

bool PutInPlace(const QString &temp, const QString &target, QString &reason)
{
    const QByteArray tempName = QFile::encodeName(temp);
    // rename within one folder swaps the name in one step, so readers see either the old or the
    // new file.
    if (::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
        reason = SystemText(errno);
        ::unlink(tempName.constData());
        return false;
    }
    // The folder's entry for the renamed file reaches the disk only with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over; the rename has already taken effect.
    if (fd >= 0) {
        const int result = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        // The file is in place; a folder that cannot be synced has nothing more to give.
        if (result != 0 && error != EINVAL && error != ENOTSUP && error != EROFS) {
            reason = SystemText(error);
            return false;
        }
    }
    return true;
}

bool ReplaceFile(const QString &fileName, const QByteArray &bytes, QString &reason)
{
    QString target;
    if (!WriteTarget(fileName, target, reason))
        return false;
    const QString temp = WriteTemporaryBeside(target, bytes, reason);
    return !temp.isEmpty() && PutInPlace(temp, target, reason);
}

void InjectWriteFault(const QString &part, int error)
{
    const std::lock_guard<std::mutex> lock(faultLock);
    faultPart = part;
    faultError = error;
}

} // namespace platform
