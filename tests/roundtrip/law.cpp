/*
 * Turns a configuration into a flat, ordered list of path and value strings, and judges a round
 * trip by comparing two such lists. Judge clones both configurations and lets the stated
 * known-open faults shape the expected copy. It then runs each rule whose roads include the
 * context's road and compares the two dumps path by path, putting the invariant faults of the
 * returned configuration first. Stated faults are then tested one at a time for whether they
 * explain anything. Each remaining difference is sorted into the unexplained list or the
 * known-open list of the verdict.
 */
#include "tests/roundtrip/law.h"

#include <QHash>

#include <algorithm>

#include "editing/keybinding.h"
#include "model/objekty.h"
#include "tests/roundtrip/rig.h"

namespace roundtrip
{

namespace
{

QString quoted(const QString &s) { return u'"' + s + u'"'; }

// Two upper-case hex digits per byte, in array order: the bytes 0x0A and 0xFF give "0AFF".
template <std::size_t N> QString hex(const std::array<Byte, N> &bytes)
{
    QString out;
    for (Byte b : bytes)
        out += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

} // namespace

// Any value that is not exactly one road bit, a combination of roads included, gives "?".
QString RoadName(unsigned road)
{
    switch (road) {
    case Project: return QStringLiteral("project");
    case PcUni: return QStringLiteral("pc-uni");
    case SideFiles: return QStringLiteral("side-files");
    case Serial: return QStringLiteral("serial");
    case Network: return QStringLiteral("network");
    case Tables: return QStringLiteral("tables");
    case UniEdit: return QStringLiteral("uni-edit");
    default: return QStringLiteral("?");
    }
}

unsigned RoadFromName(const QString &name)
{
    // Tries each single bit from 1 upward while it still lies within AllRoads, so "serial" is
    // found at 8. An unknown name gives 0, which matches no road.
    for (unsigned r = 1; r & AllRoads; r <<= 1)
        if (RoadName(r) == name)
            return r;
    return 0;
}

QString TDifference::Text() const
{
    // The one-line form used for a result's failure text and for each of its detail lines.
    return path + QStringLiteral(": expected ") + expected + QStringLiteral(", found ") + actual;
}

// ---- the dump ------------------------------------------------------------------------------

QList<QPair<QString, QString>> Dump(const TAPult &a)
{
    // Every path carries its array indices, so each entry has a path of its own; the comparison
    // relies on that to pair the two dumps.
    QList<QPair<QString, QString>> out;
    auto add = [&out](const QString &path, const QString &value) { out.append({path, value}); };
    auto num = [](qint64 v) { return QString::number(v); };
    add(QStringLiteral("PocetPultov"), num(a.PocetPultov));
    add(QStringLiteral("TypDosiek"), num(a.TypDosiek));
    add(QStringLiteral("TypNumlinov"), num(a.TypNumlinov));
    add(QStringLiteral("CestaProgramu"), quoted(a.CestaProgramu));
    add(QStringLiteral("TypSystemu"), num(a.TypSystemu));
    add(QStringLiteral("CasUkonceniaVyzvanania"), num(a.CasUkonceniaVyzvanania));
    add(QStringLiteral("RezimDORST"), num(a.RezimDORST));
    add(QStringLiteral("Vlastnosti"), hex(a.Vlastnosti));
    add(QStringLiteral("TabTelZozOK"), num(a.TabTelZozOK));
    add(QStringLiteral("VerziaDat"), num(a.VerziaDat));
    // A reply field is shown as its kind and value joined by a slash, e.g. kind 2 and value 17
    // give "2/17".
    add(QStringLiteral("ReplyField5"), num(a.ReplyField5.Kind) + u'/' + num(a.ReplyField5.Value));
    add(QStringLiteral("ReplyField8"), num(a.ReplyField8.Kind) + u'/' + num(a.ReplyField8.Value));
    for (int i = 0; i < BoardCount; ++i) {
        add(QStringLiteral("DoskySystemu[%1]").arg(i),
            quoted(a.DoskySystemu[i].Meno) + u'/' + num(a.DoskySystemu[i].Kod));
        add(QStringLiteral("KodHodnota[%1]").arg(i), num(a.KodHodnota[i].Kod) + u'/' + num(a.KodHodnota[i].Hodnota));
    }
    for (int i = 0; i < BoardCount; ++i)
        add(QStringLiteral("SlotyDosiek[%1]").arg(i), quoted(a.SlotyDosiek[i].Meno) + u'/' + num(a.SlotyDosiek[i].Kod));
    for (int r = 0; r < FlagRecordCount; ++r)
        add(QStringLiteral("TabulkaPriznakov[%1]").arg(r), hex(a.TabulkaPriznakov[r]));
    for (int p = 0; p < ConsoleCount; ++p) {
        const QString pp = QStringLiteral("Pulty[%1]").arg(p);
        const TPult *pult = a.Pulty[p].get();
        if (!pult) {
            add(pp, QStringLiteral("none"));
            continue;
        }
        add(pp + QStringLiteral(".TypPultu"), num(pult->TypPultu));
        add(pp + QStringLiteral(".PocetObrazoviek"), num(pult->PocetObrazoviek));
        add(pp + QStringLiteral(".FNGSMR"), quoted(pult->FNGSMR));
        add(pp + QStringLiteral(".ReplyField5"), num(pult->ReplyField5.Kind) + u'/' + num(pult->ReplyField5.Value));
        add(pp + QStringLiteral(".ReplyField8"), num(pult->ReplyField8.Kind) + u'/' + num(pult->ReplyField8.Value));
        for (int b = 0; b < BoardCount; ++b) {
            const TDoska *d = pult->Dosky[b].get();
            if (!d)
                continue;
            const QString bp = pp + QStringLiteral(".Dosky[%1]").arg(b);
            add(bp, quoted(d->MenoDosky) + u'/' + num(d->CisloDosky) + u'/' + num(d->PocetLiniek));
            for (int j = 0; j < LineCount; ++j) {
                const TLinka *l = d->Linky[j].get();
                if (!l)
                    continue;
                const QString lp = bp + QStringLiteral(".Linky[%1]").arg(j);
                add(lp, quoted(l->MenoLinky) + u'/' + num(l->CisloLinky) + u'/' + num(l->Klavesa) + u'/' +
                            num(l->PocetRLiniek));
                for (int e = 0; e < ExtLineCount; ++e)
                    if (const TRLinka *r = l->RLinky[e].get())
                        add(lp + QStringLiteral(".RLinky[%1]").arg(e),
                            quoted(r->MenoRLinky) + u'/' + num(r->CisloRLinky) + u'/' + num(r->Klavesa));
            }
        }
        for (int k = 0; k < KeyCount; ++k) {
            const TKlavesa *key = pult->Klavesy[k].get();
            const QString kp = pp + QStringLiteral(".Klavesy[%1].").arg(k);
            if (!key) {
                // chopped(1) drops the trailing dot, so an absent key is the single path
                // Pulty[p].Klavesy[k] with the value none.
                add(kp.chopped(1), QStringLiteral("none"));
                continue;
            }
            add(kp + QStringLiteral("MenoKlavesy"), quoted(key->MenoKlavesy));
            add(kp + QStringLiteral("HintKlavesy"), quoted(key->HintKlavesy));
            add(kp + QStringLiteral("MenoLinky"), quoted(key->MenoLinky));
            // The numeric key fields as a table, so each is dumped under its own name and always
            // in this order.
            const struct {
                const char *name;
                qint64 value;
            } fields[] = {{"TypLinky", key->TypLinky},         {"KodDosky", key->KodDosky},
                          {"HWPozicDosky", key->HWPozicDosky}, {"PozicLinky", key->PozicLinky},
                          {"PozicRLinky", key->PozicRLinky},   {"Led", key->Led},
                          {"CisloUcastnika", key->CisloUcastnika}, {"ObsluhaKlavesy", key->ObsluhaKlavesy},
                          {"bitovyByte", key->bitovyByte},     {"NumLin", key->NumLin},
                          {"Volba", key->Volba},               {"TextColor", key->TextColor}};
            for (const auto &f : fields)
                add(kp + QLatin1String(f.name), num(f.value));
            add(kp + QStringLiteral("SkratenaVolba"), hex(key->SkratenaVolba));
            add(kp + QStringLiteral("MSNpriznak"), hex(key->MSNpriznak));
            add(kp + QStringLiteral("MSNcislo"), hex(key->MSNcislo));
        }
        for (int t = 0; t < PhoneCount; ++t)
            if (const TTelZoznam *e = pult->TelZoznam[t].get())
                add(pp + QStringLiteral(".TelZoznam[%1]").arg(t), quoted(e->Meno) + u'/' + quoted(e->Cislo));
    }
    return out;
}

// ---- invariants ----------------------------------------------------------------------------

QStringList Invariants(const TAPult &config, TZoznam *list)
{
    // A key's line points back to it, and a line number names one line
    // across both consoles: the system's tables bind a key to its line by it.
    return BindingFaults(config, list) + LineNumberFaults(config);
}

// ---- judging -------------------------------------------------------------------------------

namespace
{

// The fields that differ after the rules of the road, with the given
// known-open faults stated on the expected side first.
QList<TDifference> compare(const TAPult &original, const TAPult &actualIn, const TLawContext &ctx,
                           const QList<const TKnownOpen *> &faults)
{
    // Both sides are copies because the faults and rules change them; the caller's configurations
    // are left as they were.
    std::unique_ptr<TAPult> expected = Clone(original);
    std::unique_ptr<TAPult> actual = Clone(actualIn);
    // Faults go first, so the rules that follow see what a fault took away.
    for (const TKnownOpen *k : faults)
        k->apply(*expected, ctx);
    for (const TRule &rule : Rules())
        if (rule.roads & ctx.road)
            rule.apply(*expected, *actual, ctx);
    QList<TDifference> out;
    // Invariants are checked on the configuration as it came back, not on the rule-adjusted copy,
    // and each fault is reported under the path "invariant".
    for (const QString &fault : Invariants(actualIn, ctx.list))
        out << TDifference{QStringLiteral("invariant"), QStringLiteral("none"), fault};
    const QList<QPair<QString, QString>> a = Dump(*expected);
    const QList<QPair<QString, QString>> b = Dump(*actual);
    // Paths are unique within a dump, so a hash of the actual dump pairs each expected entry with
    // its counterpart.
    QHash<QString, QString> found;
    for (const auto &f : b)
        found.insert(f.first, f.second);
    QHash<QString, bool> seen;
    for (const auto &e : a) {
        seen.insert(e.first, true);
        const auto it = found.constFind(e.first);
        const QString value = it == found.constEnd() ? QStringLiteral("<none>") : *it;
        if (value != e.second)
            out << TDifference{e.first, e.second, value};
    }
    // This second pass catches fields that only the returned configuration has.
    for (const auto &f : b)
        if (!seen.contains(f.first))
            out << TDifference{f.first, QStringLiteral("<none>"), f.second};
    return out;
}

QString issueText(const TKnownOpen &k) { return QStringLiteral("issue %1: %2").arg(k.issue).arg(QLatin1String(k.what)); }

} // namespace

TVerdict Judge(const TAPult &original, const TAPult &actualIn, const TLawContext &context)
{
    TVerdict v;
    TLawContext ctx = context;
    // An original already set by the caller is kept; the actual one is always the configuration
    // being judged.
    if (!ctx.original)
        ctx.original = &original;
    ctx.actual = &actualIn;

    // Only faults that hold for this road and can state themselves on the expected side take part
    // in the elimination below.
    QList<const TKnownOpen *> stated;
    for (const TKnownOpen &k : KnownOpen())
        if ((k.roads & ctx.road) && k.apply)
            stated << &k;
    // A stated fault is met when the law finds more without it; one that is
    // not met (mended) stays out of the comparison.
    QList<TDifference> all = compare(original, actualIn, ctx, stated);
    // Iterates over a copy because stated shrinks inside the loop. Example: with A and B stated,
    // all has 3 differences. Without A there are 5, so A is met and its issue is reported. Without
    // B there are still 3, so B is dropped and all becomes that list.
    for (const TKnownOpen *k : QList<const TKnownOpen *>(stated)) {
        QList<const TKnownOpen *> others = stated;
        others.removeAll(k);
        QList<TDifference> without = compare(original, actualIn, ctx, others);
        if (without.size() > all.size()) {
            v.knownIssues << issueText(*k);
        } else {
            stated = others;
            all = without;
        }
    }
    // Each remaining difference goes to the first known-open entry for this road whose matches
    // accepts it. Its issue text is added once, however many differences it explains.
    for (const TDifference &d : all) {
        bool known = false;
        for (const TKnownOpen &k : KnownOpen()) {
            if ((k.roads & ctx.road) && k.matches && k.matches(d.path, d.expected, d.actual, ctx)) {
                v.knownOpen << d;
                if (!v.knownIssues.contains(issueText(k)))
                    v.knownIssues << issueText(k);
                known = true;
                break;
            }
        }
        if (!known)
            v.differences << d;
    }
    return v;
}

} // namespace roundtrip
