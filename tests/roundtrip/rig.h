#pragma once

// The main window a round trip runs in: its folders, the answers to its file
// dialogs, its new-console dialog and its questions, and a deep copy of a
// configuration for the law to compare with.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

#include "cardpack/sablona.h"
#include "windows/prompt.h"

class QDialog;
class QFileDialog;
class TAPult;
class TMainForm1;
class TMDIChild;
class TNovyPult;

namespace roundtrip
{

// Every box is recorded and answered with its default button (OK, Yes, ...),
// or with the answer queued for it.
class TRecordingPrompt : public TPrompt
{
public:
    struct TBox {
        Kind kind;
        QString text;
        Buttons buttons;
        int answer;
    };
    int Ask(Kind kind, const QString &text, Buttons buttons, const QString &title = QString()) override;
    void Answer(int button) { answers_.append(button); }
    QList<TBox> boxes;
    // The boxes of one kind since the last Clear, as text.
    QStringList Texts(Kind kind) const;
    void Clear()
    {
        boxes.clear();
        answers_.clear();
    }

private:
    QList<int> answers_;
};

// The console set-up the new-console dialog is answered with.
struct TSetup {
    Byte type[2] = {0, 0};
    Byte screens[2] = {1, 1};
    bool read = false; // "read the boards" rather than "do not read"
};

// The main window under test with its hooks. One per road: a road starts
// the program afresh, as the engineer does the next day.
class TWindow
{
public:
    // network: started with -i (the relay's address 127.0.0.1), FTP at ftpPort.
    TWindow(const QString &comDevice, bool network = false, int ftpPort = 0);
    ~TWindow();
    TWindow(const TWindow &) = delete;
    TWindow &operator=(const TWindow &) = delete;

    TMainForm1 &Form() { return *form_; }
    TAPult *Config() const;

    // The next file dialogs' answers, in order; an empty name cancels.
    QStringList files;
    QStringList filesAsked; // the titles or proposals of the file dialogs shown
    // The new-console dialog's answer.
    TSetup setup;
    int newConsoleShown = 0;
    TRecordingPrompt prompt;

    // Serves events for ms milliseconds.
    static void Wait(int ms);
    // Until the device dialogue and the network operations are idle, or the time is up.
    bool WaitIdle(int ms);

    QList<TMDIChild *> ConsoleWindows() const;
    TMDIChild *ConsoleWindow(int console) const;
    bool Activate(int console);

    // A modal dialog of the class `className` (its metaObject's name), when
    // it next shows, is driven by `drive` from the event loop.
    void WhenShown(const QString &className, std::function<void(QDialog &)> drive);

private:
    std::unique_ptr<TPromptScope> scope_;
    std::unique_ptr<TMainForm1> form_;
    QPointer<QObject> watcher_;
};

// A deep copy of every field of a configuration.
std::unique_ptr<TAPult> Clone(const TAPult &config);

bool WriteFile(const QString &name, const QByteArray &bytes);
QByteArray ReadFile(const QString &name);

} // namespace roundtrip
