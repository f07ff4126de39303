/*
 * Carries Qt strings into the UTF-16 rules of ui/frame and back, and finds the path by which the
 * program is known. Paths stay raw bytes while files are compared, since the system calls need the
 * exact bytes; only the result goes through DecodedAsLocale. CommandPath prefers the command
 * line's first word, if CommandNaming accepts it, and otherwise falls back to the kernel's path.
 */
#include "ui/qt/frame_text.h"

#include "ui/frame/frame_rules.h"

#include <QFile>
#include <QLocale>

#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The view borrows the string's buffer: text must outlive it and stay unchanged.
std::u16string_view Utf16(const QString &text)
{
    return { reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()) };
}

QString FromUtf16(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Device and inode together identify a file, so links to it compare equal. A path that stat cannot
// reach equals nothing, not even itself.
bool SameFile(const QByteArray &first, const QByteArray &second)
{
    struct stat a
    {
    };
    struct stat b
    {
    };
    return ::stat(first.constData(), &a) == 0 && ::stat(second.constData(), &b) == 0
            && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The regular-file test is needed because directories usually pass access with X_OK as well.
bool ExecutableFile(const QByteArray &path)
{
    struct stat status
    {
    };
    return ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode)
            && ::access(path.constData(), X_OK) == 0;
}

// The running executable as the kernel names it, as bytes.
QByteArray ExecutableBytes()
{
    QByteArray path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), std::size_t(path.size()));
    if (length <= 0)
        return {};
    // readlink writes no terminating zero; its count alone gives the length.
    path.truncate(qsizetype(length));
    return path;
}

} // namespace

QString ApplicationTitle(const QString &executablePath)
{
    const auto lowerCase = [](std::u16string_view text) {
        const QString lowered = QLocale::system().toLower(FromUtf16(text));
        // Copied, because the view would dangle once lowered is destroyed.
        return std::u16string(Utf16(lowered));
    };
    return FromUtf16(frame::ApplicationTitle(Utf16(executablePath), u'/', lowerCase));
}

QString WithFullStop(const QString &message)
{
    return FromUtf16(frame::WithFullStop(Utf16(message)));
}

QString LastResortText(const QString &className, const QString &moduleName, const void *address,
                       const QString &message)
{
    return FromUtf16(frame::LastResortText(Utf16(className), Utf16(moduleName),
                                           reinterpret_cast<std::uintptr_t>(address),
                                           Utf16(message), u"\n"));
}

QString DecodedAsLocale(const QByteArray &bytes)
{
    locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    const QByteArray codeset = user ? QByteArray(nl_langinfo_l(CODESET, user)) : QByteArray();
    // UTF-8, and the C locale's ASCII that UTF-8 extends, decode as Qt decodes every local
    // text: a byte outside a valid sequence becomes U+FFFD.
    if (!user || codeset == "UTF-8" || codeset == "ANSI_X3.4-1968") {
        if (user)
            freelocale(user);
        return QString::fromUtf8(bytes);
    }
    // mbrtowc decodes by the thread's current locale, so user is installed for the loop and the
    // previous one restored before user is freed.
    const locale_t previous = uselocale(user);
    QString text;
    std::mbstate_t state{};
    const char *next = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        wchar_t character = 0;
        std::size_t used = std::mbrtowc(&character, next, left, &state);
        // -1 is an invalid sequence, -2 one cut off by the end of the bytes. Either way one byte
        // becomes U+FFFD, the state is reset, and decoding resumes at the next byte.
        if (used == std::size_t(-1) || used == std::size_t(-2)) {
            text += QChar(QChar::ReplacementCharacter);
            state = {};
            used = 1;
        } else {
            // A zero byte decodes with a count of 0; without this step the loop would never end.
            if (used == 0)
                used = 1;
            const char32_t code = char32_t(character);
            text += QString::fromUcs4(&code, 1);
        }
        next += used;
        left -= used;
    }
    uselocale(previous);
    freelocale(user);
    return text;
}

QString ExecutablePath()
{
    // Read as bytes: Qt's own path of the executable is empty when the name is not valid in
    // the locale's character set.
    const QByteArray path = ExecutableBytes();
    return path.isEmpty() ? QString() : DecodedAsLocale(path);
}

QByteArray CommandNaming(const QByteArray &command, const QByteArray &searchPath,
                         const QByteArray &executable)
{
    // The system calls would read a name only up to an embedded zero byte and so test a different
    // one.
    if (command.isEmpty() || command.contains('\0'))
        return {};
    if (command.contains('/'))
        return SameFile(command, executable) ? command : QByteArray();
    // The file that a shell would start for the name: the first match along the search path,
    // an empty entry standing for the working directory.
    for (const QByteArray &directory : searchPath.split(':')) {
        // For "/usr/bin::/opt" and the command "x" the candidates are "/usr/bin/x", "./x" and
        // "/opt/x".
        const QByteArray candidate =
                (directory.isEmpty() ? QByteArray(".") : directory) + '/' + command;
        // The first executable match decides even when it is another file: a later match is not
        // what the name would start.
        if (ExecutableFile(candidate))
            return SameFile(candidate, executable) ? command : QByteArray();
    }
    return {};
}

QString CommandPath()
{
    const QByteArray executable = ExecutableBytes();
    QFile commandLine(QStringLiteral("/proc/self/cmdline"));
    if (!executable.isEmpty() && commandLine.open(QIODevice::ReadOnly)) {
        // The kernel separates the arguments with zero bytes, so the first piece is the command
        // word.
        const QByteArray command = commandLine.read(8192).split('\0').value(0);
        const QByteArray named = CommandNaming(command, qgetenv("PATH"), executable);
        if (!named.isEmpty())
            return DecodedAsLocale(named);
    }
    return executable.isEmpty() ? QString() : DecodedAsLocale(executable);
}
