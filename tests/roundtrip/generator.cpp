/*
 * Builds a random console configuration from a seed by driving the main form much as a user would,
 * and also by writing some key and line records straight into the model, so that it can be saved
 * and read back. Generate creates a TBuilder over one TRandom, the rig window, the result and the
 * form, then runs its steps in a fixed order: Setup, optional Settings, cards, bindings, key
 * properties, speed dials, MSN keys, phone books, line flags, optional Settings. Each step appends
 * a readable line to g.steps. Setup or the final check can stop the run early, setting g.why and
 * leaving g.ok false.
 */
#include "tests/roundtrip/generator.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "cardpack/dll_load.h"
#include "cardpack/karty.h"
#include "editing/keybinding.h"
#include "editing/keyproperties.h"
#include "editing/phonebook.h"
#include "mainwindow/mainform.h"
#include "mainwindow/speedbutton.h"
#include "model/conversions.h"
#include "model/objekty.h"
#include "tests/roundtrip/rig.h"
#include "windows/colorbutton.h"
#include "windows/keypropertiesdlg.h"
#include "windows/mdichild.h"
#include "windows/nastav.h"

namespace roundtrip
{

namespace
{

// Letters both code pages of the system hold (Windows-1250 for files and PC
// consoles, 852 for mechanical consoles), digits and signs; no ";" and no
// line breaks, which the project file does not keep.
const QString Letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                       " -_.,:/()+*#!?=áäčďéíľĺňóôŕšťúýžÁČĎÉÍĽĹŇÓŠŤÚÝŽ");
const QString DialSigns = QStringLiteral("0123456789*#.pt");

// The key codes of speed-dial keys.
const Byte SpeedDialHandling[] = {12, 13, 14, 15, 24, 48, 49, 50, 51, 52};

// Holds references only, so it must not outlive the objects Generate passes in. Every step draws
// from the same TRandom, so adding, removing or reordering a draw changes what each seed produces.
struct TBuilder {
    TRandom &r;
    TWindow &w;
    TGenerated &g;
    TMainForm1 &form;

    void Say(const QString &s) { g.steps << s; }

    // Slot numbers 0 to BoardCount-1 that currently show a card button, i.e. that hold a placed
    // card.
    QList<int> CardSlots() const
    {
        QList<int> out;
        for (int s = 0; s < BoardCount; ++s)
            if (form.GetCardButton(s))
                out << s;
        return out;
    }

    bool Setup();
    void Settings(bool afterBindings);
    void PlaceCards();
    bool BindOne(int console, int forceSlot = -1, int forceLine = -1);
    void Bindings();
    void Properties();
    void SpeedDials();
    void GsmKeys();
    void PhoneBooks();
    void LineFlags();

    // A key is free when its button exists, has an empty caption and is not marked; the scan stops
    // at whichever comes first, the window's last key or KeyCount.
    QList<int> FreeKeys(TMDIChild *window) const
    {
        QList<int> out;
        for (int k = 0; k <= window->LastKeyNumber() && k < KeyCount; ++k)
            if (TColorButton *b = window->GetButton(k); b && b->Caption().isEmpty() && !TMDIChild::IsMarked(b))
                out << k;
        return out;
    }
    // Returns -1 for an empty list. With a 25% chance it first tries only keys numbered 184 or
    // above, and falls back to any free key when none of those is free.
    int ChooseKey(const QList<int> &free)
    {
        if (free.isEmpty())
            return -1;
        // The last keys of a console are where records and images end.
        if (r.Chance(25)) {
            QList<int> high;
            for (int k : free)
                if (k >= 184)
                    high << k;
            if (!high.isEmpty())
                return high[r.Pick(int(high.size()))];
        }
        return free[r.Pick(int(free.size()))];
    }
};

// Draw t in 0..9: 0 gives type 0 (10%), 1 to 4 give type 1 (40%), 5 to 9 give type 2 (50%). Type 1
// gets 1 to 3 screens, type 2 gets 1 to 2, type 0 keeps 1.
bool TBuilder::Setup()
{
    TSetup s;
    for (int n = 0; n < 2; ++n) {
        const int t = r.Pick(10);
        s.type[n] = t == 0 ? 0 : (t <= 4 ? 1 : 2);
        s.screens[n] = Byte(s.type[n] == 1 ? r.Between(1, 3) : s.type[n] == 2 ? r.Between(1, 2) : 1);
    }
    // Two empty consoles would leave nothing to bind, so one console chosen at random is given
    // type 1 or 2, and its screen count is drawn again.
    if (s.type[0] == 0 && s.type[1] == 0) {
        s.type[r.Pick(2)] = Byte(r.Between(1, 2));
        for (int n = 0; n < 2; ++n)
            if (s.type[n] != 0)
                s.screens[n] = Byte(s.type[n] == 1 ? r.Between(1, 3) : r.Between(1, 2));
    }
    w.setup = s;
    Say(QStringLiteral("New: console 0 type %1/%2 screens, console 1 type %3/%4 screens")
            .arg(s.type[0])
            .arg(s.screens[0])
            .arg(s.type[1])
            .arg(s.screens[1]));
    form.New1Click();
    TAPult *a = form.APult;
    if (!a) {
        g.why = QStringLiteral("New made no configuration");
        return false;
    }
    for (int n = 0; n < 2; ++n) {
        const TPult *p = a->Pulty[n].get();
        const Byte type = p ? p->TypPultu : 0;
        const Byte screens = p ? p->PocetObrazoviek : 0;
        // The screen count is compared only for a console that exists; a missing console counts as
        // type 0.
        if (type != s.type[n] || (type != 0 && screens != s.screens[n])) {
            g.why = QStringLiteral("New gave console %1 the type %2 with %3 screens, not %4 with %5")
                        .arg(n)
                        .arg(type)
                        .arg(screens)
                        .arg(s.type[n])
                        .arg(s.screens[n]);
            return false;
        }
        TMDIChild *window = w.ConsoleWindow(n);
        // The window must show screens times 80 keys for type 1 or screens times 112 for type 2,
        // capped at 224. For example, type 1 with 3 screens gives 240, which is capped to 224;
        // type 2 with 1 screen gives 112.
        if (type != 0 && (!window || window->LastKeyNumber() + 1 != std::min(224, screens * (type == 1 ? 80 : 112)))) {
            g.why = QStringLiteral("console %1's window shows %2 keys").arg(n).arg(window ? window->LastKeyNumber() + 1 : 0);
            return false;
        }
    }
    return true;
}

void TBuilder::Settings(bool afterBindings)
{
    // All values are drawn before the dialog hook is installed, so the draw order does not depend
    // on when the form runs the dialog.
    const bool prepojovac = r.Chance(50);
    const bool ring = r.Chance(40);
    const int ringIndex = r.Pick(15);
    const int dorst = r.Pick(3);
    QString numbers[2];
    for (QString &n : numbers) {
        // Each function number is empty 30% of the time, otherwise 1 to 20 random decimal digits.
        const int length = r.Chance(30) ? 0 : r.Between(1, 20);
        for (int i = 0; i < length; ++i)
            n += QChar(u'0' + r.Pick(10));
    }
    Say(QStringLiteral("Settings%1: %2, ring end %3 (index %4), DORST %5, function numbers \"%6\" \"%7\"")
            .arg(afterBindings ? QStringLiteral(" after the bindings") : QString())
            .arg(prepojovac ? QStringLiteral("Prepojovac") : QStringLiteral("Zapojovac"))
            .arg(ring)
            .arg(ringIndex)
            .arg(dorst)
            .arg(numbers[0], numbers[1]));
    // The hook fills the dialog's controls in place of a user and reports Accepted. It captures
    // these locals by reference, so it is valid only during Config1Click.
    TMainForm1::SettingsDialogExec = [&](TNastav1 &d) {
        (prepojovac ? d.rbPrepojovac : d.rbZapojovac)->setChecked(true);
        d.cbUkoncitPo5min->setChecked(ring);
        // setChecked does not emit clicked, so the checkbox's click handler is called directly.
        d.cbUkoncitPo5minClick();
        d.cbCasUkoncit->setCurrentIndex(ringIndex);
        d.cbRezimDORST->setCurrentIndex(dorst);
        d.eFunkcneCislo0->setText(numbers[0]);
        d.eFunkcneCislo1->setText(numbers[1]);
        return int(QDialog::Accepted);
    };
    form.Config1Click();
    // Cleared at once, because the hook's captured locals go out of scope when this method
    // returns.
    TMainForm1::SettingsDialogExec = nullptr;
}

// Valid slots are collected first. Menu actions with empty data are skipped, and the others are
// treated as card types. Between 1 and 8 cards are placed, and never more than the number of free
// slots.
void TBuilder::PlaceCards()
{
    QList<int> free;
    for (int s = 0; s < BoardCount; ++s)
        if (form.IsBoardSlotValid(s))
            free << s;
    form.FillCardTypeMenu();
    QList<QAction *> types;
    for (QAction *a : form.CardTypeMenu->actions())
        if (!a->data().toString().isEmpty())
            types << a;
    const int count = std::min<int>(int(free.size()), r.Between(1, 8));
    for (int i = 0; i < count && !types.isEmpty(); ++i) {
        // takeAt removes the slot, so no slot receives two cards.
        const int slot = free.takeAt(r.Pick(int(free.size())));
        QAction *type = types[r.Pick(int(types.size()))];
        Say(QStringLiteral("place %1 in slot %2").arg(type->data().toString()).arg(slot));
        // ContextTarget is set before trigger so that the triggered action places its card in this
        // slot.
        form.ContextTarget = slot;
        type->trigger();
    }
}

// Repeats the click sequence of a manual binding: activate the console, click a card, then a line,
// sometimes a radio button, then an extended line if that panel is open, and finally a free key.
// It returns false as soon as a stage has nothing enabled to click. forceSlot and forceLine
// replace the random choice of slot and line.
bool TBuilder::BindOne(int console, int forceSlot, int forceLine)
{
    if (!w.Activate(console))
        return false;
    TMDIChild *window = w.ConsoleWindow(console);
    const QList<int> cardSlots = CardSlots();
    if (!window || cardSlots.isEmpty())
        return false;
    const int slot = forceSlot >= 0 ? forceSlot : cardSlots[r.Pick(int(cardSlots.size()))];
    TSpeedButton *card = form.GetCardButton(slot);
    if (!card)
        return false;
    card->click();
    QString what = QStringLiteral("Pult%1: slot %2").arg(console).arg(slot);
    int line = 0;
    // Lines are chosen only when the form shows line buttons; otherwise line stays 0.
    if (form.LineButtonList && !form.LineButtonList->isEmpty()) {
        QList<int> lines;
        for (int i = 0; i < form.LineButtonList->size(); ++i)
            if (TSpeedButton *b = form.GetLineButton(i); b && b->isEnabled() && !b->isHidden())
                lines << i;
        if (forceLine >= 0)
            lines = lines.contains(forceLine) ? QList<int>{forceLine} : QList<int>{};
        if (lines.isEmpty())
            return false;
        line = lines[r.Pick(int(lines.size()))];
        form.GetLineButton(line)->click();
        what += QStringLiteral(" line %1").arg(line);
    }
    if (form.PanelRB && form.PanelRB->isEnabled() && r.Chance(60)) {
        QList<QRadioButton *> radios;
        for (QRadioButton *b : form.RadioButtons())
            if (b->isEnabled() && !b->isHidden())
                radios << b;
        if (!radios.isEmpty()) {
            QRadioButton *b = radios[r.Pick(int(radios.size()))];
            b->click();
            what += QStringLiteral(" as %1").arg(b->text());
        }
    }
    bool extended = false;
    // While the extended panel is visible, one of its buttons must be clicked; if none is enabled,
    // the binding is abandoned.
    if (form.rozForm && form.rozForm->isVisible()) {
        QList<TSpeedButton *> ext;
        for (TSpeedButton *b : form.rozForm->findChildren<TSpeedButton *>())
            if (b->isEnabled() && !b->isHidden())
                ext << b;
        if (ext.isEmpty())
            return false;
        TSpeedButton *b = ext[r.Pick(int(ext.size()))];
        b->click();
        what += QStringLiteral(" extended line \"%1\"").arg(b->text());
        extended = true;
    }
    const int k = ChooseKey(FreeKeys(window));
    if (k < 0)
        return false;
    window->ButtonClick(window->GetButton(k));
    // Whether the binding took is judged only by the key's caption no longer being empty.
    const bool bound = !window->GetButton(k)->Caption().isEmpty();
    Say(what + QStringLiteral(" to key %1%2").arg(k).arg(bound ? QString() : QStringLiteral(": not bound")));
    if (bound) {
        ++g.bindings;
        if (extended)
            ++g.extended;
        // Another key on the same line under another subscriber number.
        if (extended && r.Chance(55))
            BindOne(console, slot, line);
    }
    return bound;
}

void TBuilder::Bindings()
{
    for (int c = 0; c < ConsoleCount; ++c) {
        if (!w.ConsoleWindow(c))
            continue;
        // Each console that exists gets 2 to 30 attempts; a failed attempt does not stop the rest.
        const int attempts = r.Between(2, 30);
        for (int i = 0; i < attempts; ++i)
            BindOne(c);
    }
}

// Each bound key has a 45% chance of getting a new name, hint and colour through its properties
// dialog. The colour is 0 in 30% of cases, otherwise a 24-bit value from 0 to 0xFFFFFF.
void TBuilder::Properties()
{
    for (int c = 0; c < ConsoleCount; ++c) {
        TMDIChild *window = w.ConsoleWindow(c);
        if (!window)
            continue;
        w.Activate(c);
        for (int k = 0; k <= window->LastKeyNumber() && k < KeyCount; ++k) {
            TColorButton *b = window->GetButton(k);
            if (!b || b->Caption().isEmpty() || !r.Chance(45))
                continue;
            const QString name = r.Text(r.Length());
            const QString hint = r.Chance(80) ? r.Text(r.Length()) : QString();
            const std::int32_t colour = r.Chance(30) ? 0 : std::int32_t(r.Pick(0x1000000));
            bool shown = false;
            // The callback is registered before the menu action runs, so it can fill in the dialog
            // and press OK when the dialog appears. shown records whether that happened.
            w.WhenShown(QStringLiteral("TKeyPropertiesDlg"), [&](QDialog &dialog) {
                auto &d = static_cast<TKeyPropertiesDlg &>(dialog);
                shown = true;
                if (d.EditMeno)
                    d.EditMeno->setText(name);
                if (d.EditHint)
                    d.EditHint->setText(hint);
                d.Model.Colour = colour;
                d.bOK->click();
            });
            // The key index travels in the action's data, which Vlastnosti1Click reads to know
            // which key to edit.
            window->Vlastnosti1->setData(k);
            window->Vlastnosti1Click();
            Say(QStringLiteral("Pult%1 key %2: name \"%3\", hint \"%4\", colour %5%6")
                    .arg(c)
                    .arg(k)
                    .arg(name, hint)
                    .arg(colour)
                    .arg(shown ? QString() : QStringLiteral(": no dialog")));
            if (shown)
                ++g.named;
        }
    }
}

// Writes speed-dial keys directly into the model instead of using dialogs. Each console with a
// window has a 60% chance, and gets 1 to 5 keys chosen from the free ones.
void TBuilder::SpeedDials()
{
    TAPult *a = form.APult;
    for (int c = 0; c < ConsoleCount; ++c) {
        TMDIChild *window = w.ConsoleWindow(c);
        if (!window || !a->Pulty[c] || !r.Chance(60))
            continue;
        QList<int> free = FreeKeys(window);
        const int count = r.Between(1, 5);
        for (int i = 0; i < count && !free.isEmpty(); ++i) {
            const int k = ChooseKey(free);
            // Removing the chosen key keeps later picks in this loop from landing on it again.
            free.removeAll(k);
            TKlavesa &key = *a->Pulty[c]->Klavesy[k];
            key.Reset();
            key.ObsluhaKlavesy = SpeedDialHandling[r.Pick(int(std::size(SpeedDialHandling)))];
            const int digits = r.Between(1, 27);
            QString number;
            for (int d = 0; d < digits; ++d)
                number += DialSigns[r.Pick(int(DialSigns.size()))];
            const QByteArray codes = DialDigitsToCode(number);
            // No more than 27 codes are copied into SkratenaVolba, whatever length the conversion
            // returns.
            std::copy_n(codes.constData(), std::min<int>(int(codes.size()), 27), key.SkratenaVolba.begin());
            const Byte kind = TZoznam::TypRV(key.ObsluhaKlavesy);
            key.MenoLinky = kind > 0 ? LoadStrDll(162) + QString::number(kind) : LoadStrDll(163);
            // Half the keys get 255; the others get a value from 0 to 254.
            key.CisloUcastnika = r.Chance(50) ? Byte(255) : Byte(r.Pick(255));
            key.Led = Byte(k);
            key.MenoKlavesy = r.Text(std::max(1, r.Length()));
            key.TextColor = r.Chance(50) ? 0 : std::int32_t(r.Pick(0x1000000));
            ++g.speedDial;
            Say(QStringLiteral("Pult%1 key %2: speed dial %3 (handling %4), name \"%5\"")
                    .arg(c)
                    .arg(k)
                    .arg(number)
                    .arg(key.ObsluhaKlavesy)
                    .arg(key.MenoKlavesy));
        }
        // Because the model was edited directly, the form is marked modified and told to refresh
        // the console and its keys.
        form.ModifiedFlag = 1;
        form.ConsoleChanging(c);
        form.RefreshPultKeys(c);
    }
}

// Each console has a 30% chance. Each key on a board slot below BoardCount then has a 15% chance
// of getting a packed MSN of 1 to 24 digits, with a first flag byte of 0xC0 or 0x80. Each changed
// key is passed to TKeyBinding.UpdateKeysOfLine.
void TBuilder::GsmKeys()
{
    TAPult *a = form.APult;
    for (int c = 0; c < ConsoleCount; ++c) {
        TPult *p = a->Pulty[c].get();
        if (!p || !r.Chance(30))
            continue;
        TBindingServices services;
        services.CardOfSlot = [this](int slot) { return form.CardOfSlot(slot); };
        TKeyBinding binding(a, c, services);
        for (int k = 0; k < KeyCount; ++k) {
            TKlavesa *key = p->Klavesy[k].get();
            if (!key || key->HWPozicDosky >= BoardCount || !r.Chance(15))
                continue;
            QString digits;
            const int length = r.Between(1, 24);
            for (int i = 0; i < length; ++i)
                digits += QChar(u'0' + r.Pick(10));
            key->MSNcislo = PackMsn(digits);
            key->MSNpriznak = {Byte(r.Chance(50) ? 0xC0 : 0x80), 0, 0};
            binding.UpdateKeysOfLine(*key);
            Say(QStringLiteral("Pult%1 key %2: MSN %3").arg(c).arg(k).arg(digits));
        }
        form.ModifiedFlag = 1;
        form.ConsoleChanging(c);
    }
}

void TBuilder::PhoneBooks()
{
    TAPult *a = form.APult;
    for (int c = 0; c < ConsoleCount; ++c) {
        TPult *p = a->Pulty[c].get();
        if (!p || !r.Chance(60))
            continue;
        QList<PhoneBook::TRow> rows;
        // Usually 1 to 30 rows, but 10% of the time 250 to 262. Numbers are 30 to 40 signs 15% of
        // the time, otherwise 1 to 16.
        const int count = r.Chance(10) ? r.Between(250, 262) : r.Between(1, 30);
        for (int i = 0; i < count; ++i) {
            PhoneBook::TRow row;
            row.Name = r.Text(std::max(1, r.Length()));
            const int digits = r.Chance(15) ? r.Between(30, 40) : r.Between(1, 16);
            for (int d = 0; d < digits; ++d)
                row.Number += DialSigns[r.Pick(int(DialSigns.size()))];
            rows << row;
            // The row is appended first, then its name is replaced by UniqueName's result for that
            // last index, so the name cannot repeat an earlier row's name.
            rows.last().Name = PhoneBook::UniqueName(rows, int(rows.size()) - 1, row.Name).Name;
        }
        const PhoneBook::TWriteResult written = PhoneBook::WriteRows(*p, rows);
        g.phoneEntries += written.Written;
        if (written.Modified)
            form.ModifiedFlag = 1;
        // Both the row count and the number written are logged, because WriteRows may write fewer
        // rows than it was given.
        Say(QStringLiteral("Pult%1 phone book: %2 rows, %3 written").arg(c).arg(count).arg(written.Written));
    }
}

// The line-flag records of the lines in use, as a read from a system gives
// them: no editing command writes them (the settings' ring end time and DORST
// mode reach MB/UB and PR3 lines only, which no card of the package has).
void TBuilder::LineFlags()
{
    // Runs only 30% of the time. Line numbers come from every key of both consoles; duplicates and
    // numbers at or above FlagRecordCount are left out. Each selected record is filled with random
    // bytes.
    TAPult *a = form.APult;
    if (!r.Chance(30))
        return;
    QList<int> lines;
    for (const auto &p : a->Pulty)
        if (p)
            for (const auto &k : p->Klavesy)
                if (k && k->NumLin < FlagRecordCount && !lines.contains(k->NumLin))
                    lines << k->NumLin;
    for (int n : lines)
        for (Byte &b : a->TabulkaPriznakov[std::size_t(n)])
            b = Byte(r.Pick(256));
    form.ModifiedFlag = 1;
    Say(QStringLiteral("line flags of %1 lines").arg(lines.size()));
}

} // namespace

// Picks one of 19 listed lengths with equal chance. Several sit in runs of neighbours such as 19,
// 20, 21 and 99, 100, 101.
int TRandom::Length()
{
    static const int edges[] = {0, 1, 2, 5, 7, 8, 9, 19, 20, 21, 30, 31, 32, 33, 40, 99, 100, 101, 130};
    return edges[Pick(int(std::size(edges)))];
}

// Builds the text from Letters; a length of 0 gives an empty string. For lengths above 2, the
// first and the last character are each replaced by a space with a 10% chance.
QString TRandom::Text(int length)
{
    QString s;
    for (int i = 0; i < length; ++i)
        s += Letters[Pick(int(Letters.size()))];
    if (length > 2 && Chance(10))
        s[0] = u' ';
    if (length > 2 && Chance(10))
        s[length - 1] = u' ';
    return s;
}

// Settings run before the cards with a 70% chance and after all other steps with a 15% chance.
// Each step after Setup works on whatever the earlier steps left behind.
TGenerated Generate(std::uint64_t seed, TWindow &window)
{
    TRandom r(seed);
    TGenerated g;
    TBuilder b{r, window, g, window.Form()};
    if (!b.Setup())
        return g;
    if (r.Chance(70))
        b.Settings(false);
    b.PlaceCards();
    b.Bindings();
    b.Properties();
    b.SpeedDials();
    b.GsmKeys();
    b.PhoneBooks();
    b.LineFlags();
    if (r.Chance(15))
        b.Settings(true);
    // Called once all steps are done, since BindOne clicks card buttons as it goes.
    window.Form().ReleaseCardButton();
    // The form must still hold a configuration at the end; otherwise the run fails even though
    // every step was carried out.
    if (!window.Config()) {
        g.why = QStringLiteral("the configuration went while it was built");
        return g;
    }
    g.ok = true;
    return g;
}

} // namespace roundtrip
