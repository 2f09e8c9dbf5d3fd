/*
 * Maps a lead held in memory to its row in the Lead table. LeadID decides the path: 0 makes Save
 * insert a row, another value makes it rewrite that row, and Delete goes by the same number.
 * Callers fill the fields first; nothing here reads a row back into them.
 */
#include "templead.h"

#include "engineconnection.h"
#include "recordstore.h"
#include "systemhelpers.h"

namespace Engine {

QDateTime TempLead::ZeroDate()
{
    return RecordStore::ZeroDate();
}

QString TempLead::FullName() const
{
    // "Ann", "B", "Lee" give "Ann B Lee"; with Mi empty the result is "Ann Lee", with one blank
    // between the names.
    return Fname + QLatin1Char(' ') + (Mi.isEmpty() ? QString() : Mi + QLatin1Char(' ')) + Lname;
}

qint64 TempLead::Save()
{
    using RecordStore::ColumnValue;
    qint64 result = 0;
    RecordStore::AsRecordOperation(QStringLiteral("Save"), [&] {
        const QSqlDatabase db = EngineConnection::GetConnection();
        // The default goes into the field itself, so the object holds it after the save too.
        // Trimming serves the test alone: a code with blanks around it is stored as it is.
        if (TrimBlanks(RegionCode).isEmpty())
            RegionCode = QStringLiteral("Unidentified");
        if (TrimBlanks(Leadcode).isEmpty())
            Leadcode = QStringLiteral("Unknown");
        // The owner code (position 16) is the installation's and stays as stored; the
        // record's company name has no column in the lead table.
        QList<ColumnValue> values{
            ColumnValue(1, NonEmpty(Fname)),     ColumnValue(2, NonEmpty(Lname)),
            ColumnValue(3, NonEmpty(Mi)),        ColumnValue(4, Dob.isValid() ? Dob : ZeroDate()),
            ColumnValue(5, NonEmpty(Social)),    ColumnValue(6, NonEmpty(Address1)),
            ColumnValue(7, NonEmpty(Address2)),  ColumnValue(8, NonEmpty(City)),
            ColumnValue(9, NonEmpty(state)),     ColumnValue(10, NonEmpty(Zip)),
            ColumnValue(11, NonEmpty(Hphone)),   ColumnValue(12, NonEmpty(Wphone)),
            ColumnValue(13, NonEmpty(Fax)),      ColumnValue(14, NonEmpty(Cell)),
            ColumnValue(15, NonEmpty(Email)),    ColumnValue(17, 1),
            ColumnValue(19, QString::number(Statusid)), ColumnValue(20, RegionCode),
            ColumnValue(21, Leadcode),           ColumnValue(22, NonEmpty(County)),
            ColumnValue(23, NonEmpty(Country)),  ColumnValue(24, qint64(Repid))};
        // A date of input of today at midnight is kept; any other is replaced by now.
        if (Datein != QDateTime(QDate::currentDate(), QTime(0, 0)))
            values.append(ColumnValue(18, QDateTime::currentDateTime()));
        // A new row gets its identity across installations at once.
        if (LeadID == 0)
            values.append(ColumnValue(QStringLiteral("trackingid"), NewGuidString()));
        // The insert flag uses the same test that added the tracking id above, so rewriting an
        // existing row leaves its tracking id alone.
        RecordStore::SaveRequest request{.table = QStringLiteral("Lead"), .keyColumn = QStringLiteral("leadid"),
                                         .key = LeadID, .insert = LeadID == 0, .autoKey = true,
                                         .values = values};
        result = RecordStore::StoreNumberedKey(RecordStore::SaveRow(db, request), LeadID);
    });
    return result;
}

bool TempLead::Delete()
{
    // The object keeps its fields and LeadID after the row is deleted.
    return RecordStore::DeleteRecord(EngineConnection::GetConnection(), QStringLiteral("Lead"),
                                     QStringLiteral("leadid"), LeadID);
}

} // namespace Engine
