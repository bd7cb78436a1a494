/*
 * Implements the phone-book rules on plain row lists. RowsOf reads a console's entries into rows,
 * the dialog edits them under NumberCharAccepted and UniqueName, and WriteRows sorts them and
 * stores them back compactly. Names are compared as the project file keeps them, without trailing
 * blanks and without regard to case.
 */
#include "editing/phonebook.h"

#include <algorithm>

namespace PhoneBook
{

namespace
{

// A name as the project file keeps it: the reader drops blanks at the end.
QString asStored(QString name)
{
    while (name.endsWith(u' '))
        name.chop(1);
    return name;
}

// Case-insensitive first, with a case-sensitive tie break: "abc" and "ABC" are equal when folded
// and are then ordered by case, so no two different texts compare equal.
int compareText(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded : QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace

bool IsComplete(const TRow &Row)
{
    return !Row.Name.isEmpty() && !Row.Number.isEmpty();
}

QList<TRow> RowsOf(const TPult &Console)
{
    QList<TRow> rows;
    for (const auto &entry : Console.TelZoznam)
        if (entry)
            rows.append({entry->Meno, entry->Cislo});
    return rows;
}

bool RowLess(const TRow &A, const TRow &B)
{
    const int byName = compareText(A.Name, B.Name);
    if (byName != 0)
        return byName < 0;
    return compareText(A.Number, B.Number) < 0;
}

void SortRows(QList<TRow> &Rows)
{
    std::stable_sort(Rows.begin(), Rows.end(), RowLess);
}

bool NumberCharAccepted(QChar C)
{
    // Every control character and DEL passes, so editing keys reach the field.
    if (C.unicode() < 0x20 || C.unicode() == 0x7F)
        return true;
    if (C >= u'0' && C <= u'9')
        return true;
    return C == u'#' || C == u'*' || C == u'.' || C == u'p' || C == u't';
}

bool NumberTextAccepted(const QString &Text)
{
    return std::all_of(Text.cbegin(), Text.cend(), NumberCharAccepted);
}

// Except -1 checks every row. "ab " matches "AB" because trailing blanks are dropped and case is
// ignored.
int FindName(const QList<TRow> &Rows, const QString &Name, int Except)
{
    const QString stored = asStored(Name);
    for (int i = 0; i < Rows.size(); ++i)
        if (i != Except && QString::compare(asStored(Rows[i].Name), stored, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// For example, with rows "Anna" and "Ann", a new "Anna" becomes "Ann", which is still taken, then
// "An", which is free. An empty name comes back with Duplicate -1.
TUniqueName UniqueName(const QList<TRow> &Rows, int Row, const QString &Name)
{
    TUniqueName result;
    result.Name = Name;
    if (Name.isEmpty())
        return result;
    result.Duplicate = FindName(Rows, Name, Row);
    if (result.Duplicate < 0)
        return result;
    // A name cut to end in a blank is stored without it: it must differ as stored.
    while (!result.Name.isEmpty() && FindName(Rows, result.Name, Row) >= 0)
        result.Name = asStored(result.Name.chopped(1));
    return result;
}

// Rows is taken by value, so the caller's list is not reordered. Modified is set only on a real
// difference, so writing back an unchanged book reports no change.
TWriteResult WriteRows(TPult &Console, QList<TRow> Rows)
{
    SortRows(Rows);
    TWriteResult result;
    int k = 0;
    for (const TRow &row : Rows) {
        if (!IsComplete(row))
            continue;
        if (k >= PhoneCount) {
            ++result.Dropped;
            continue;
        }
        auto &entry = Console.TelZoznam[std::size_t(k)];
        if (!entry) {
            entry = std::make_unique<TTelZoznam>();
            result.Modified = true;
        }
        if (entry->Meno != row.Name || entry->Cislo != row.Number) {
            entry->Meno = row.Name;
            entry->Cislo = row.Number;
            result.Modified = true;
        }
        ++k;
    }
    result.Written = k;
    // Every entry after the last one written is freed, so entries removed from the list leave no
    // gaps.
    for (int i = k; i < PhoneCount; ++i) {
        auto &entry = Console.TelZoznam[std::size_t(i)];
        if (entry) {
            entry.reset();
            result.Modified = true;
        }
    }
    return result;
}

} // namespace PhoneBook
