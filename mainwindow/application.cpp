/*
 * Starts the program. It loads the language library and checks the code pages before any window
 * exists, creates the main window, listens for files handed over by other instances, and runs the
 * event loop. TApplication::notify turns an exception that escapes an event handler into an error
 * report instead of ending the program.
 */
#include "mainwindow/application.h"

#include <QDir>
#include <QLoggingCategory>

#include <exception>

#include "cardpack/dll_load.h"
#include "mainwindow/mainform.h"
#include "platform/codepage.h"
#include "platform/handover.h"
#include "platform/langlib.h"
#include "platform/programfolder.h"
#include "platform/singleinstance.h"
#include "windows/prompt.h"

// Hand-over messages are logged at info level, which this category shows only when enabled, since
// only warnings are on by default.
Q_LOGGING_CATEGORY(lcHandOver, "kelvara.handover", QtWarningMsg)
// The main window's caption as it changes (it names the open project).
Q_LOGGING_CATEGORY(lcWindow, "kelvara.window", QtWarningMsg)

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

// Reports through the main window when it exists, otherwise through the prompt. An exception
// thrown while reporting is swallowed, so it cannot escape notify.
void TApplication::ReportException(const QString &what)
{
    try {
        if (MainForm1)
            MainForm1->Report(TReportKind::Error, what);
        else
            TPrompt::Current().Error(what);
    } catch (...) {
    }
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportException(QStringLiteral("unexpected error"));
    }
    // After an exception the event counts as not handled.
    return false;
}

std::unique_ptr<HandOver::TServer> ListenForHandOver(TMainForm1 &form, const QString &socketPath)
{
    TMainForm1 *window = &form;
    // The callback holds a raw window pointer, so the server must be destroyed before the window,
    // as RunProgram does. Each name runs inside the window's Guard.
    auto server = std::make_unique<HandOver::TServer>([window](const QString &name) {
        qCInfo(lcHandOver).noquote() << "handed over:" << name;
        window->Guard("WMCopyData", [window, name] { window->HandOverFile(name); });
    });
    // A failed listen is only logged; the program runs on without receiving hand-overs.
    if (!server->Listen(socketPath))
        qCWarning(lcHandOver) << "no hand-over socket";
    else
        qCInfo(lcHandOver).noquote() << "listening:" << server->SocketPath();
    return server;
}

int RunProgram(TApplication &app)
{
    // The language library comes before any text is fetched; without it the program does not start.
    HInstDll = platform::LoadLanguageLibrary(platform::ProgramFolder() + QStringLiteral("/LANG.DLL"));
    if (HInstDll <= 32) {
        TPrompt::Current().Error(LanguageLibraryErrorText());
        return 0;
    }
    // Without its code pages the program would write wrong letters into every file.
    if (const QString error = platform::CodePageError(); !error.isEmpty()) {
        TPrompt::Current().Error(error);
        return 1;
    }
    app.setApplicationName(QStringLiteral("Kelvara"));
    app.setApplicationDisplayName(QStringLiteral("Kelvara"));
    app.setProperty("HelpFile", QStringLiteral("Kelvara.chm"));

    // Owned here: it is deleted after the event loop ends and after the server is gone.
    auto *form = new TMainForm1;
    QObject::connect(form, &QWidget::windowTitleChanged, form,
                     [](const QString &title) { qCInfo(lcWindow).noquote() << "title:" << title; });
    std::unique_ptr<HandOver::TServer> server = ListenForHandOver(*form, platform::InstanceSocketPath());
    form->CreateStatusWindow();
    form->show();
    app.exec();
    server.reset(); // no file may reach a window that is gone
    delete form;
    return 0;
}
