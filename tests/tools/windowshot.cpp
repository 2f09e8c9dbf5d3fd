// windowshot WINDOW OUT.png — shows the named window on a fresh fixture database under the
// offscreen platform and saves what it draws. "windowshot --list" names the windows.

#include "currencybox.h"
#include "datebox.h"
#include "frmcustomcolumn.h"
#include "frmdept.h"
#include "frmabout.h"
#include "frmassignprogress.h"
#include "frmautoassign.h"
#include "frmpath.h"
#include "modsharedobject.h"
#include "frmedit.h"
#include "frmimport.h"
#include "modstartup.h"
#include "frmimportcamp.h"
#include "frmimportnew.h"
#include "frmimportselect.h"
#include "importmaps.h"
#include "leadcampaigns.h"
#include "frmlead.h"
#include "leadopener.h"
#include "reps.h"
#include "modsharedobject.h"
#include "frmimporttext.h"
#include "messageservice.h"
#include "frmdeletion.h"
#include "frmemail.h"
#include "frmfollowup.h"
#include "frmmailreport.h"
#include "frmmodify.h"
#include "frmnotes.h"
#include "frmsearch.h"
#include "frmsort.h"
#include "leadfollowup.h"
#include "leadmodify.h"
#include "frmlogin.h"
#include "frmsettings.h"
#include "frmsplash.h"
#include "frmtechsupport.h"
#include "generalinfos.h"
#include "usersettings.h"
#include "frmleadcampaign.h"
#include "frmleadcampedit.h"
#include "frmlog.h"
#include "frmrep.h"
#include "frmregion.h"
#include "frmstatus.h"
#include "currentuser.h"
#include "leadcustomcolumnss.h"
#include "leaddetailpanel.h"
#include "leadgrid.h"
#include "leads.h"
#include "modconnection.h"
#include "recordstore.h"
#include "rep.h"
#include "repstatspanel.h"
#include "roles.h"
#include "usersettings.h"
#include "regioncodes.h"
#include "statuss.h"
#include "currstates.h"
#include "currentuser.h"
#include "modconnection.h"
#include "recordstore.h"
#include "rep.h"
#include "roles.h"
#include "sdimain.h"
#include "followupspane.h"
#include "reportspane.h"
#include "reporttemplate.h"
#include "datebox.h"
#include "leadgrid.h"
#include "leadgridmodel.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QPushButton>
#include <QApplication>
#include <QTabWidget>
#include <QTableView>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

namespace {
using Factory = std::function<std::unique_ptr<QWidget>()>;

// A small sales team with leads in several statuses, regions and folders; signs in
// as the Administrator and returns the id of the first lead.
qint64 leadFixture()
{
    auto run = [](const QString &sql, const QVariantList &binds = {}) {
        RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("windowshot"));
    };
    // Only Hot and Quoted are inserted here. The fourth lead below uses '- New -' and '
    // -Unknown-', which this fixture does not add itself.
    for (const char *status : {"Hot", "Quoted"})
        run(QStringLiteral("INSERT INTO Status (statusdescription) VALUES (?)"), {QString::fromLatin1(status)});
    for (const char *region : {"Northeast", "Midwest"})
        run(QStringLiteral("INSERT INTO RegionCode (regioncode) VALUES (?)"), {QString::fromLatin1(region)});
    // The rep ids are written out because the leads below and setRepID(2) refer to them by number.
    // Changing an id here means changing it there too.
    run(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (2, 'Olga', 'Owner', 1)"));
    run(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole, manager) VALUES (3, 'Sam', 'Seller', 3, 0)"));
    run(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole, manager) VALUES (4, 'Tia', 'Trader', 3, 0)"));
    // The values follow the first nine columns of the INSERT below: last name, first name, status,
    // region, rep id, then the read, notes and follow-up flags, and the date. Mary Ann Van Dyke,
    // for instance, belongs to rep 3, is unread, has notes and has no follow-ups. The order must
    // stay in step with the column list, since the binds are positional.
    const QList<QVariantList> leads{
        {"Van Dyke", "Mary Ann", "Hot", "Northeast", 3, 0, 1, 0, "2024-03-05 09:30:00"},
        {"Okafor", "Ben", "Hot", "Midwest", 4, 1, 0, 0, "2024-03-04 14:10:00"},
        {"Lindqvist", "Greta", "Quoted", "Northeast", 3, 1, 1, 1, "2024-03-02 11:00:00"},
        {"Nakamura", "Hugo", "- New -", " -Unknown-", 1, 0, 0, 0, "2024-03-01 08:45:00"},
        {"Bianchi", "Luca", "Quoted", "Midwest", 4, 1, 0, 0, "2024-02-27 16:20:00"}};
    // Insertion order matters: on a fresh database the first row becomes lead 1, which the custom
    // value below and the returned id rely on. The address, e-mail and reserved2 values are
    // literals in the SQL, so they are the same for all five leads.
    for (const QVariantList &l : leads)
        run(QStringLiteral("INSERT INTO Lead (lname, fname, statusid, regioncode, repid, readlead, hasnotes, "
                           "hasfollowups, datein, reserved2, address1, city, state, zip, email) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Web Lead', '12 Main Street', 'Boston', 'MA', "
                           "'02110', 'lead@example.com')"),
            l);
    run(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
    // Both ids are fixed at 1 and not looked up: the Budget field and Van Dyke's lead are taken to
    // be the first rows of their tables. Running the fixture on a database that already has leads
    // or custom fields would attach the value elsewhere.
    run(QStringLiteral("INSERT INTO customdata (customdata, leadcustomid, leadid) VALUES ('50000', 1, 1)"));
    // Signs in as Olga Owner, rep 2 from above. Role and rep id are process-wide state, so a
    // window built after this call sees them, while one constructed earlier was built under
    // whatever was set before.
    CurrentUser().setRole(RoleAdministrator);
    CurrentUser().setRepID(2);
    return 1;
}

// A small sales team with leads in every folder, for the main window's pictures.
void SeedMainWindowFixture()
{
    const QSqlDatabase db = GetConnection();
    // The connection is captured by reference, which is fine only because the lambda does not
    // leave this function.
    const auto exec = [&db](const QString &sql, const QVariantList &binds) {
        RecordStore::Execute(db, sql, binds, QStringLiteral("windowshot"));
    };
    const QString rep = QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole, manager, email) "
                                       "VALUES (?, ?, ?, ?, ?, ?)");
    // The ids pair up with the roles that the callers of MainWindowAs pass: 2 with Administrator,
    // 3 with Manager and 4 with SalesRep. Sue has manager 3, so she reports to Max; this link is
    // what a manager's view of the leads can be drawn from.
    exec(rep, {2, QStringLiteral("Ada"), QStringLiteral("Admin"), qint64(RoleAdministrator), 0, QStringLiteral("ada@example.com")});
    exec(rep, {3, QStringLiteral("Max"), QStringLiteral("Manning"), qint64(RoleManager), 0, QStringLiteral("max@example.com")});
    exec(rep, {4, QStringLiteral("Sue"), QStringLiteral("Seller"), qint64(RoleSalesRep), 3, QStringLiteral("sue@example.com")});
    exec(QStringLiteral("INSERT INTO Status (statusdescription) VALUES (?)"), {QStringLiteral("Contacted")});
    const QString lead = QStringLiteral("INSERT INTO Lead (fname, lname, repid, statusid, deleted, substate, datein) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    // The archived member is bound to the substate column, as the INSERT above shows. Four leads
    // have both flags at 0, Carl Cole is deleted and Dora Dean is archived. Ben Brooks belongs to
    // rep 1, whom this fixture does not insert.
    const struct { const char *first, *last; int rep; const char *status; int deleted, archived; const char *date; } leads[] = {
        {"Paula", "Parker", 4, "- New -", 0, 0, "2024-05-02 09:15:00"},
        {"Tom", "Turner", 4, "Contacted", 0, 0, "2024-05-01 14:40:00"},
        {"Olive", "Owens", 3, "- New -", 0, 0, "2024-04-29 11:05:00"},
        {"Ben", "Brooks", 1, "- New -", 0, 0, "2024-04-28 16:20:00"},
        {"Carl", "Cole", 4, "Contacted", 1, 0, "2024-04-20 10:00:00"},
        {"Dora", "Dean", 3, "Contacted", 0, 1, "2024-03-15 08:30:00"}};
    // On a fresh database the rows get lead ids 1 to 6 in this order. The FollowupsPane entry
    // depends on that when it pairs contact names with lead ids, so new leads belong at the end of
    // the array.
    for (const auto &l : leads)
        exec(lead, {QString::fromLatin1(l.first), QString::fromLatin1(l.last), l.rep, QString::fromLatin1(l.status),
                    l.deleted, l.archived, QString::fromLatin1(l.date)});
}

std::unique_ptr<QWidget> MainWindowAs(long role, qint64 repId)
{
    // Seeding and signing in come before the window is constructed and loaded, so that the main
    // window finds both the rows and the user in place. Anything a caller adds to the database
    // afterwards, as SDIMain-outbox does, is not part of this Load and needs a later refresh.
    SeedMainWindowFixture();
    CurrentUser().setRole(role);
    CurrentUser().setRepID(repId);
    auto window = std::make_unique<SDIMain>();
    window->resize(1100, 700);
    window->Load();
    // The first lead selected, so the detail panel shows it.
    QTreeView *view = window->Grid()->View();
    // Must follow Load, as there is no row to select before the grid is filled. Row 0 is the top
    // row in the order the grid shows, which need not be the first lead inserted.
    view->setCurrentIndex(view->model()->index(0, LeadGridModel::ColLastName));
    return window;
}

// Campaigns, a custom field and three e-mail maps; the first has pairs and two campaign
// rules. Returns the first map's id.
qint64 emailMapFixture()
{
    // The campaigns come first because the maps and rules below refer to them by name: the rules
    // use the first and third, the two later maps use Sunday Herald.
    Leadcampaigns campaigns;
    for (const char *c : {"www.homebuyerleads.com", "Sunday Herald", "Spring Open House"})
        campaigns.Create(0, frmLeadCampaign::NoDate(), frmLeadCampaign::NoDate(), QString::fromLatin1(c),
                         QStringLiteral("Internet"), QStringLiteral(" -Unknown-"), true);
    Leadcustomcolumnss fields;
    // Budget has to exist as a custom field because the last pair maps a label onto it by name,
    // and the second rule tests it by name as well.
    fields.Create(QStringLiteral("Budget"), QStringLiteral("1"), 0, 1, true);
    Importmaps maps;
    auto map = maps.Create(0, QStringLiteral("Home buyer web form"), QString(), QStringLiteral(":"), true,
                           QStringLiteral("Subject:"), QStringLiteral("New request from www.homebuyerleads.com;"), false,
                           QString(), 1, false, QStringLiteral("-- Custom --"), 1, QString(), true);
    // Each pair is the label as it stands in the mail and the column that receives the value. The
    // last one names the custom field, where the others name columns of Lead. The sample text of
    // frmImportNew uses four of these labels.
    const QList<std::pair<const char *, const char *>> pairs = {
        {"First Name", "fname"}, {"Last Name", "lname"}, {"City", "city"}, {"State", "state"},
        {"E-mail", "email"},     {"Phone", "hphone"},    {"Budget", "Budget"}};
    for (const auto &[label, column] : pairs)
        map->MapColumnObjects().Create(0, map->MapID(), QString::fromLatin1(label), QString::fromLatin1(column), true,
                                       false);
    // A rule with a single condition: City is Dover. The unused slots are passed as one space, not
    // as empty strings, and the same goes for the free slots of the next rule.
    map->RulesObject().Create(QStringLiteral("www.homebuyerleads.com"), map->MapID(), QStringLiteral("City"),
                              QStringLiteral("Dover"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                              QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), 0, true);
    // A rule with two conditions, State NH and Budget 500,000. The word Or in the ninth argument
    // is what joins them, so either one is enough.
    map->RulesObject().Create(QStringLiteral("Spring Open House"), map->MapID(), QStringLiteral("State"),
                              QStringLiteral("NH"), QStringLiteral("Budget"), QStringLiteral("500,000"),
                              QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Or"), QStringLiteral(" "), 0, true);
    // The other two maps are created through temporary collections, so the local maps object does
    // not hold them. A window that is to list all three has to load them afresh, as the
    // frmImportSelect entry does.
    Importmaps().Create(0, QStringLiteral("Contact us page"), QString(), QStringLiteral(":"), true, QStringLiteral("From:"),
                QStringLiteral("forms@oursite.example;"), false, QString(), 1, false, QStringLiteral("Sunday Herald"), 1,
                QString(), true);
    Importmaps().Create(0, QStringLiteral("Agent referrals"), QString(), QStringLiteral(":"), true, QStringLiteral("Subject:"),
                QStringLiteral("Referral;"), false, QString(), 1, true, QStringLiteral("Sunday Herald"), 2, QString(), true);
    return map->MapID();
}

// The lead window as the main window opens it, on the lead fixture with phone formats,
// a campaign, a second custom field and a few notes; 0 opens a new lead.
std::unique_ptr<QWidget> LeadWindow(bool existing, int tab)
{
    // Runs first because everything below builds on it: the UPDATE and the notes need the lead's
    // id. It also signs in the administrator before the window is constructed.
    const qint64 leadId = leadFixture();
    auto run = [](const QString &sql, const QVariantList &binds = {}) {
        RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("windowshot"));
    };
    // The last two values are phone patterns in which # stands for a digit. The lead's numbers set
    // below are written in other shapes, '+1 617 555 0123' and '617.555.0188 x12', so the picture
    // shows how the window treats stored numbers that do not match the pattern.
    run(QStringLiteral("INSERT INTO GeneralInfo (accesscode, userfromaddress, userfname, userlname, phwork, phother) "
                       "VALUES ('0123456789ABCDEF0123456789ABCDEF', 'olga@example.com', 'Olga', 'Owner', "
                       "'(###) ###-####  Ext. ###', '(###) ###-####')"));
    Generalinfos infos;
    infos.Load(Generalinfos::All);
    // The window code reaches the general settings through this global, so it is set before
    // frmLead is constructed. Inserting the row alone would not be enough.
    CurrentGeneralinfo = infos.Item(1);
    run(QStringLiteral("INSERT INTO LeadCampaign (leadcode, regioncode) VALUES ('Spring Mailer', 'Northeast'), "
                       "('www.homebuyerleads.com', 'Midwest')"));
    run(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Industry', '1', 1)"));
    // Leads from the fixture have no campaign or phone numbers, so the first one gets them here.
    // Its campaign is one of the two inserted just above, which lets the campaign list find it by
    // name.
    run(QStringLiteral("UPDATE Lead SET leadcode = 'Spring Mailer', hphone = '+1 617 555 0123', wphone = '617.555.0188 x12', "
                       "trackingid = '6F1C2B7A9D0E4F3A8B5C6D7E8F901234', "
                       "ownercode = '0123456789ABCDEF0123456789ABCDEF' WHERE leadid = ?"),
        {leadId});
    // Three notes with three different notetype values, dated on different days. The lead id is
    // bound once for each row, hence three times. The notes tab below selects the second row of
    // its grid, so at least two notes are needed.
    run(QStringLiteral("INSERT INTO LeadNotes (leadid, notes, notedate, notetype) VALUES "
                       "(?, 'Lead record created', '2024-03-05 09:30:00', 3), "
                       "(?, 'Called back: wants a quote for the second floor before the end of the month.', "
                       "'2024-03-06 14:05:00', 1), "
                       "(?, 'Status Changed to: [Hot]', '2024-03-07 10:12:00', 4)"),
        {leadId, leadId, leadId});
    // Static so that the collections are still alive when main shows and grabs the window, which
    // happens after this function has returned. Local objects would be gone by then. A process
    // builds one window only, so there is no stale content from an earlier call.
    static Leads leads;
    static Reps reps;
    static Regioncodes regions;
    static Statuss statuses;
    static Leadcampaigns campaigns;
    // Reps, regions, statuses and campaigns are loaded after the last INSERT, so they include the
    // rows added above. The leads collection is passed on without being loaded here.
    reps.Load(Reps::All);
    regions.Load(Regioncodes::All);
    statuses.Load(Statuss::All);
    campaigns.Load(Leadcampaigns::AllCampaigns, {});
    auto window = std::make_unique<frmLead>();
    // The lead id decides the mode: 0 opens a new lead, otherwise the fixture's first lead is
    // opened. The seeded rows are there in both cases, so the lists of a new lead have the same
    // choices.
    LeadOpener::Prepare(*window, existing ? leadId : 0, {leads, reps, regions, statuses, campaigns}, nullptr);
    window->findChild<QTabWidget *>(QStringLiteral("vaTabPro1"))->setCurrentIndex(tab);
    // Only the frmLead-notes entry asks for this tab, and it does so for an existing lead that has
    // notes.
    if (tab == 2) {
        auto *grid = window->findChild<QTableView *>(QStringLiteral("GridEX1"));
        grid->setCurrentIndex(grid->model()->index(1, 1));
        // Setting the current index in code does not emit clicked, so the signal is sent by hand
        // to make the window react as it does to a mouse click on the second row.
        emit grid->clicked(grid->model()->index(1, 1));
    }
    return window;
}

// Builds the table from window name to factory. Building it runs none of the factories, so listing
// the names needs no fixture data. Main calls one factory per process, on a fresh database, and
// this is why the factories can use fixed ids and need not clean up after themselves. QMap keeps
// its keys sorted, so the order of the insertions does not show in the list.
QMap<QString, Factory> windows()
{
    QMap<QString, Factory> w;
    w.insert(QStringLiteral("frmEdit"), [] {
        auto dlg = std::make_unique<frmEdit>();
        dlg->SetValue(QStringLiteral("North East"));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmFollowup"), [] {
        leadFixture();
        auto followup = std::make_shared<Leadfollowup>();
        // Lead 1 is the first lead of the fixture seeded above, and the name set next is that
        // lead's name. The two are set separately, so they have to be kept in agreement by hand.
        followup->setLeadID(1);
        followup->setLeadFullName(QStringLiteral("Mary Ann Van Dyke"));
        followup->setFollowuptype(QStringLiteral("Personal Meeting"));
        // The date is tomorrow as counted from the day of the run, so the picture differs from day
        // to day: a run on 31 May shows 1 June. The clock times are handed over as text, while the
        // date itself stays at the start of the day.
        followup->setFollowupdate(QDate::currentDate().addDays(1).startOfDay());
        followup->setFollowupDateEnd(QDate::currentDate().addDays(1).startOfDay());
        followup->setFollowupTime(QStringLiteral("10:30 AM"));
        followup->setFollowupTimeEnd(QStringLiteral("11:15 AM"));
        followup->setFollowupmemo(QStringLiteral("Walk through the quote and the delivery dates."));
        auto dlg = std::make_unique<frmFollowup>();
        dlg->SetLeadFollowupObject(followup);
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmNotes"), [] {
        auto dlg = std::make_unique<frmNotes>();
        // The dialog is constructed before the fixture runs, so it is built while the team and
        // leads are not there yet. The frmEmail entry below has the same order. A change that
        // makes either constructor read leads or the signed-in user needs the fixture moved up.
        dlg->setLeadID(leadFixture());
        dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtMemo"))
            ->setPlainText(QStringLiteral("Called back: wants a second quote by Friday."));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmEmail"), [] {
        auto dlg = std::make_unique<frmEmail>();
        dlg->setLeadID(leadFixture());
        dlg->setLeadEmail(QStringLiteral("lead@example.com"));
        dlg->findChild<QLineEdit *>(QStringLiteral("txtSubject"))->setText(QStringLiteral("Your enquiry"));
        dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtMemo"))
            ->setPlainText(QStringLiteral("Dear Mary Ann,\n\nThank you for your interest in our homes."));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmSearch"), [] {
        leadFixture();
        auto dlg = std::make_unique<frmSearch>();
        dlg->findChild<QLineEdit *>(QStringLiteral("txtLName"))->setText(QStringLiteral("B"));
        // The click goes through the button's signal, so the dialog runs its own search and the
        // result list is filled by the same path a user takes. Among the fixture's last names only
        // Bianchi begins with B.
        dlg->findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmModify"), [] {
        leadFixture();
        auto dlg = std::make_unique<frmModify>();
        // The kind of change is set before a row is chosen, as the rows to choose from depend on
        // it. Row 1 is the second entry; with fewer entries nothing would be selected.
        dlg->ModifyType(LeadModify::SalesRep);
        dlg->setWindowTitle(QStringLiteral("Select a new Sales Rep"));
        dlg->lstMod()->setCurrentRow(1);
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmDeletion"), [] { return std::unique_ptr<QWidget>(std::make_unique<frmDeletion>()); });
    w.insert(QStringLiteral("frmSort"), [] {
        // The setting is written before the dialog is constructed, so it is there if the dialog
        // reads its settings while being built.
        UserSettings::SaveSetting(QStringLiteral("TWNAGENT"), QStringLiteral("Grid Settings"), QStringLiteral("Rep"),
                                  QStringLiteral("1"));
        return std::unique_ptr<QWidget>(std::make_unique<frmSort>());
    });
    w.insert(QStringLiteral("frmMailReport"), [] {
        auto dlg = std::make_unique<frmMailReport>();
        // The log text is put in directly, so the picture needs neither a mailbox nor a run of the
        // mail check.
        dlg->txtLog()->setPlainText(QStringLiteral("Checked the mailbox: 2 new leads, 1 lead update."));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmCustomColumn"), [] {
        // The collection is not handed to the dialog and ends with this lambda. The dialog can
        // find the two fields only in the database, so they have to be created before it is
        // constructed. The region, status and stage entries below work the same way.
        Leadcustomcolumnss fields;
        fields.Create(QStringLiteral("Industry"), QStringLiteral("1"), 0, 1, true);
        fields.Create(QStringLiteral("Employees"), QStringLiteral("1"), 0, 1, true);
        return std::unique_ptr<QWidget>(std::make_unique<frmCustomColumn>());
    });
    w.insert(QStringLiteral("frmRegion"), [] {
        Regioncodes regions;
        regions.Create(false, QStringLiteral("Northeast"), true);
        regions.Create(false, QStringLiteral("Southwest"), true);
        return std::unique_ptr<QWidget>(std::make_unique<frmRegion>());
    });
    w.insert(QStringLiteral("frmStatus"), [] {
        Statuss statuses;
        // Statuses are created and then saved in a second call, where the regions and stages are
        // created in a single call that ends in true.
        statuses.Create(false, QStringLiteral("Pending"))->Save(QString(), true);
        statuses.Create(false, QStringLiteral("In Progress"))->Save(QString(), true);
        return std::unique_ptr<QWidget>(std::make_unique<frmStatus>());
    });
    w.insert(QStringLiteral("frmDept"), [] {
        CurrStates stages;
        stages.Create(false, QStringLiteral("Accounting"), true);
        stages.Create(false, QStringLiteral("Underwriting"), true);
        return std::unique_ptr<QWidget>(std::make_unique<frmDept>());
    });
    w.insert(QStringLiteral("frmLeadCampEdit"), [] {
        auto dlg = std::make_unique<frmLeadCampEdit>();
        dlg->pvFrom()->SetValue(QDate(2024, 3, 1));
        dlg->pvTo()->SetValue(QDate(2024, 3, 31));
        dlg->pvCost()->SetValue(12500000);
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    // The cost dialog as a user meets it: empty boxes, a date typed into From.
    w.insert(QStringLiteral("frmLeadCampEdit-typed"), [] {
        // Nothing is seeded and no value is set through SetValue here. The text goes in through
        // the line edit's insert, which is the path of typed or pasted input, so the box has to
        // cope with it as text.
        auto dlg = std::make_unique<frmLeadCampEdit>();
        // The window is not visible yet, so Qt only remembers the focus widget and gives it the
        // focus once main shows the window and it becomes active.
        dlg->pvFrom()->setFocus();
        // The date is written in the box's own display format for the current locale, so the text
        // fits what the box expects wherever the tool runs. A fixed string such as 31.05.2026
        // would suit some locales only.
        dlg->pvFrom()->insert(QLocale().toString(QDate(2026, 5, 31), DateBox::DisplayFormat(QLocale())));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmLeadCampaign"), [] {
        Regioncodes regions;
        // The region is created before the campaigns because both of them refer to Northeast by
        // name.
        regions.Create(false, QStringLiteral("Northeast"), true);
        Leadcampaigns campaigns;
        const auto campaign = campaigns.Create(0, frmLeadCampaign::NoDate(), frmLeadCampaign::NoDate(),
                                               QStringLiteral("www.homebuyerleads.com"), QStringLiteral("Internet"),
                                               QStringLiteral("Northeast"), true);
        // The later date comes first in this call: 31 March is passed before 1 March, and the next
        // cost has 30 April before 1 April. Both costs belong to the first campaign through its
        // lead code; Sunday Herald gets none.
        campaign->CostObject().Create(12500000, QDateTime(QDate(2024, 3, 31), QTime()),
                                      QDateTime(QDate(2024, 3, 1), QTime()), campaign->LeadCode(), 0, true);
        campaign->CostObject().Create(9990000, QDateTime(QDate(2024, 4, 30), QTime()),
                                      QDateTime(QDate(2024, 4, 1), QTime()), campaign->LeadCode(), 0, true);
        campaigns.Create(0, frmLeadCampaign::NoDate(), frmLeadCampaign::NoDate(), QStringLiteral("Sunday Herald"),
                         QStringLiteral("Newspaper"), QStringLiteral("Northeast"), true);
        auto window = std::make_unique<frmLeadCampaign>();
        auto *list = window->findChild<QListWidget *>(QStringLiteral("lstCamp"));
        list->setCurrentRow(1);
        // Choosing a row in code changes the current item but does not emit itemClicked. The
        // signal is sent by hand so the window fills its details as it does after a click.
        emit list->itemClicked(list->item(1));
        return std::unique_ptr<QWidget>(std::move(window));
    });
    // The rule editor in each mode, on a team of three reps with two stored rules.
    for (int mode = 0; mode <= 2; ++mode) {
        // The mode is captured by value because the factory runs long after this loop has ended; a
        // reference to the loop variable would be dangling by then. The entries are named
        // frmAutoAssign-0, frmAutoAssign-1 and frmAutoAssign-2.
        w.insert(QStringLiteral("frmAutoAssign-%1").arg(mode), [mode] {
            auto run = [](const QString &sql) { RecordStore::Execute(GetConnection(), sql, {}, QStringLiteral("windowshot")); };
            run(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (2, 'Ann', 'Archer', 3), "
                               "(3, 'Bob', 'Baker', 3), (4, 'Cy', 'Cole', 3)"));
            run(QStringLiteral("INSERT INTO LeadCustomColumns (columnname, columntype, leadtypeid) VALUES ('Budget', '1', 1)"));
            // Rule 1 lists three states in one value, separated by semicolons, and has an
            // exception on the Budget field. Rule 2 has no exception, which is stored as the text
            // ' -- No Exception --' with '--' for the value and the table, not as NULL.
            run(QStringLiteral("INSERT INTO AutoAssignments (autoassignid, description, columnvalue, columnname, tablename, "
                               "operator, excolname, excolvalue, excoloperator, extable) VALUES "
                               "(1, 'West Coast', 'CA;OR;WA', 'State', 'Lead', 'Equals', 'Budget', '0', 'Equals', "
                               "'LeadCustomColumns'), (2, 'Web leads', 'Web', 'Origin', 'Lead', 'Like', "
                               "' -- No Exception --', '--', 'Equals', '--')"));
            // Rule 1 is shared by reps 2 and 4, Ann and Cy, and rule 2 belongs to rep 3, Bob. The
            // rule ids are written out in the INSERT above so that these links can name them.
            run(QStringLiteral("INSERT INTO Autoreps (autoassignid, repid) VALUES (1, 2), (1, 4), (2, 3)"));
            Generalinfos infos;
            // The mode goes in as the sixth argument of the general settings, and the result
            // becomes the current settings before the window is constructed. This is the only way
            // the mode reaches the window, whose constructor takes no argument here.
            CurrentGeneralinfo = infos.Create(QStringLiteral("Acme"), QStringLiteral("Olga"), QStringLiteral("o@acme.test"),
                                              QStringLiteral("Owner"), QStringLiteral("smtp.acme.test"), mode, true,
                                              QStringLiteral("pop.acme.test"), QStringLiteral("olga"), QString(),
                                              QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), 2, 25,
                                              QStringLiteral("NA"), QString(), QString(), false, QString(), QString(),
                                              true);
            auto window = std::make_unique<frmAutoAssign>();
            // Only in mode 2 is a stored rule picked. It is found by its description, so the text
            // must match rule 1 above; findText gives -1 when nothing matches, and that would
            // leave the box without a choice.
            if (mode == 2) {
                auto *rules = window->findChild<QComboBox *>(QStringLiteral("cboAssigns"));
                rules->setCurrentIndex(rules->findText(QStringLiteral("West Coast")));
            }
            return std::unique_ptr<QWidget>(std::move(window));
        });
    }
    w.insert(QStringLiteral("frmAssignProgress"), [] {
        // Mid-run: the twelfth of thirty leads in hand.
        auto window = std::make_unique<frmAssignProgress>();
        // No assignment runs: the bar and the label are set by hand. 12 of 30 draws the bar at 40
        // percent, and the label has to be kept in step with the two numbers since it is plain
        // text.
        window->findChild<QProgressBar *>(QStringLiteral("prgbr"))->setMaximum(30);
        window->findChild<QProgressBar *>(QStringLiteral("prgbr"))->setValue(12);
        window->findChild<QLabel *>(QStringLiteral("lblProgress"))->setText(QStringLiteral("12 of 30"));
        return std::unique_ptr<QWidget>(std::move(window));
    });
    w.insert(QStringLiteral("frmPath"), [] {
        auto run = [](const QString &sql) { RecordStore::Execute(GetConnection(), sql, {}, QStringLiteral("windowshot")); };
        run(QStringLiteral("INSERT INTO Rep (repid, firstname, lastname, srvrole) VALUES (2, 'Ann', 'Archer', 3), "
                           "(3, 'Bob', 'Baker', 3), (4, 'Cy', 'Cole', 3)"));
        run(QStringLiteral("INSERT INTO state (statename) VALUES ('Initial Contact'), ('Underwriting'), ('Closing')"));
        // The leadeventid column holds text of two kinds: rows with 'DC' carry a stage name, rows
        // with 'SC' a number written as a string. 'Archived' in the last row is not among the
        // three stages inserted above. Rep 3 has one row of each event, both with Re-Assign.
        run(QStringLiteral("INSERT INTO LeadAssignments (repid, leadevent, action, leadeventid) VALUES "
                           "(2, 'DC', 'Notify', 'Underwriting'), (3, 'DC', 'Re-Assign', 'Underwriting'), "
                           "(4, 'SC', 'Notify', '4'), (3, 'SC', 'Re-Assign', '3'), (2, 'DC', 'Notify', 'Archived')"));
        auto window = std::make_unique<frmPath>();
        window->findChild<QListWidget *>(QStringLiteral("lstRep"))->setCurrentRow(1);
        return std::unique_ptr<QWidget>(std::move(window));
    });
    w.insert(QStringLiteral("frmImport"), [] {
        // The maps are stored before the window is constructed, and the returned id picks the
        // first one, which is the only map with pairs and rules.
        const qint64 id = emailMapFixture();
        auto window = std::make_unique<frmImport>();
        window->ShowMap(id);
        return std::unique_ptr<QWidget>(std::move(window));
    });
    // The last two first-run set-up steps on a new installation, under their step captions.
    w.insert(QStringLiteral("SetupStep3"), [] {
        // Nothing is seeded, so the window shows just what a fresh database holds. The caption is
        // replaced after construction because the dialog sets its own title otherwise.
        auto dlg = std::make_unique<frmLeadCampaign>();
        SetCaptionFitted(dlg.get(), QStringLiteral("Setup Lead Campaigns --Step 3 of 4"));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("SetupStep4"), [] {
        auto dlg = std::make_unique<frmImport>();
        SetCaptionFitted(dlg.get(), QStringLiteral("Import Prospects from Email --Step 4 of 4"));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmImportNew"), [] {
        // The returned id is not needed here: the sample text has to be matched to a map by the
        // dialog itself, not by the tool.
        emailMapFixture();
        auto dlg = std::make_unique<frmImportNew>();
        dlg->findChild<QAbstractButton *>(QStringLiteral("Option3"))->click();
        // The text is made to fit the first map of the fixture. It holds labels from that map's
        // pairs followed by its ':' separator, and the city Dover is the one named in the map's
        // first rule.
        dlg->findChild<QPlainTextEdit *>(QStringLiteral("Text1"))
            ->setPlainText(QStringLiteral("New request from www.homebuyerleads.com\nFirst Name: Ann\nLast Name: Lee\n"
                                          "City: Dover\nBudget: 250,000\n"));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmImportSelect"), [] {
        emailMapFixture();
        // Static because the dialog is given a pointer to the collection and is still in use after
        // this lambda has returned. It is loaded after the fixture, so it can hold all three maps.
        static Importmaps maps;
        maps.Load(Importmaps::EmailMaps, {});
        auto dlg = std::make_unique<frmImportSelect>();
        dlg->LoadMaps(&maps);
        dlg->findChild<QListWidget *>(QStringLiteral("lstMaps"))->setCurrentRow(1);
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmImportCamp"), [] {
        static Importmaps maps;
        // The fixture runs while the argument list is evaluated, so the map is stored before Load
        // looks for its id. The collection is static for the same reason as in frmImportSelect:
        // the dialog gets a pointer to a rules object inside it.
        maps.Load(Importmaps::OneMap, {emailMapFixture()});
        // The rules are loaded as a separate step, before their address is handed to the dialog,
        // so that the dialog starts with the two stored rules at hand.
        maps.Item(1)->LoadRulesObjects();
        auto dlg = std::make_unique<frmImportCamp>();
        dlg->SetRulesObject(&maps.Item(1)->RulesObject());
        // Selects an entry by its text. A text that is not in the list gives index -1, which
        // leaves the box blank in the picture and does not stop the run.
        const auto pick = [&](const char *name, const QString &text) {
            auto *c = dlg->findChild<QComboBox *>(QString::fromLatin1(name));
            c->setCurrentIndex(c->findText(text));
        };
        pick("cboCamp", QStringLiteral("Sunday Herald"));
        pick("cboFld_0", QStringLiteral("State"));
        dlg->findChild<QLineEdit *>(QStringLiteral("txtVal_0"))->setText(QStringLiteral("MA"));
        // The joining word is chosen before the second condition is filled, in the order a user
        // would go through the boxes. The finished rule reads: Sunday Herald when State is MA And
        // Budget is 250,000. Sunday Herald is a campaign of the fixture that has no rule yet.
        pick("cboNext_0", QStringLiteral("And"));
        pick("cboFld_1", QStringLiteral("Budget"));
        dlg->findChild<QLineEdit *>(QStringLiteral("txtVal_1"))->setText(QStringLiteral("250,000"));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmRep"), [] {
        const auto add = [](const char *first, const char *last, long role, qint64 manager, const char *user) {
            RecordStore::Execute(GetConnection(),
                                 QStringLiteral("INSERT INTO Rep (firstname, lastname, middle, email, srvrole, manager, "
                                                "username, hastw) VALUES (?, ?, 'J', ?, ?, ?, ?, 1)"),
                                 {QString::fromLatin1(first), QString::fromLatin1(last),
                                  QString::fromLatin1(first).toLower() + QStringLiteral("@acme.test"), qint64(role),
                                  manager, QString::fromLatin1(user)},
                                 QStringLiteral("windowshot"));
            // The database assigns the rep ids here, and the newest one is read back as the
            // highest. This works because the tool is the only writer and ids grow with each
            // insert.
            return TestSupport::Scalar(QStringLiteral("SELECT MAX(repid) FROM Rep"));
        };
        add("Alice", "Admin", RoleAdministrator, 0, "alice");
        // Mark's id is kept because Sally and Tom are stored with him as their manager, so he has
        // to be added before them.
        const qint64 mark = add("Mark", "Manning", RoleManager, 0, "mark");
        add("Sally", "Sellers", RoleSalesRep, mark, "sally");
        add("Tom", "Trader", RoleSalesRep, mark, "");
        auto window = std::make_unique<frmRep>();
        auto *list = window->findChild<QListWidget *>(QStringLiteral("lstReps"));
        list->setCurrentRow(2);
        // As setting the row does not emit itemClicked, the signal is sent here to have the third
        // rep's details filled in.
        emit list->itemClicked(list->item(2));
        return std::unique_ptr<QWidget>(std::move(window));
    });
    w.insert(QStringLiteral("frmLog"), [] {
        // Four log lines, of which only the third has the error flag. The flag is a column of its
        // own and is not derived from the text, so the word Error in a message does not mark a
        // line as an error.
        const struct { const char *date, *action; int iserr; } rows[] = {
            {"2024-03-04 09:15:02", "Found 2 leads", 0},
            {"2024-03-04 09:15:03", "CleanandMove: 2 staged leads merged, 1 duplicate", 0},
            {"2024-03-04 09:30:00", "Error in FindLeads function: Could not connect to the POP3 (Incoming) Mail Server", 1},
            {"2024-03-04 09:30:01", "Found 0 leads", 0}};
        for (const auto &r : rows)
            RecordStore::Execute(GetConnection(),
                                 QStringLiteral("INSERT INTO maillog (actiondate, action, iserr) VALUES (?, ?, ?)"),
                                 {QString::fromLatin1(r.date), QString::fromLatin1(r.action), r.iserr},
                                 QStringLiteral("windowshot"));
        auto dlg = std::make_unique<frmLog>();
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("frmSplash"), [] { return std::unique_ptr<QWidget>(new frmSplash); });
    w.insert(QStringLiteral("frmAbout"), [] { return std::unique_ptr<QWidget>(new frmAbout); });
    w.insert(QStringLiteral("frmLogin"), [] { return std::unique_ptr<QWidget>(new frmLogin); });
    w.insert(QStringLiteral("frmSettings"), [] {
        auto dlg = std::make_unique<frmSettings>();
        dlg->findChild<QTabWidget *>(QStringLiteral("tabSettings"))->setCurrentIndex(1);
        // The mail type is chosen through a click and not by setting the button's state, so the
        // handlers that rearrange the tab run as well. These are the same steps as in the
        // frmSettings-pop3 entry below.
        dlg->findChild<QAbstractButton *>(QStringLiteral("optEmail_2"))->click();
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    // The Email tab in each mail type.
    const QStringList mailTypes = {QStringLiteral("none"), QStringLiteral("imap"), QStringLiteral("pop3")};
    for (int type = 0; type < mailTypes.size(); ++type) {
        // The name is needed only while the table is built, so the factory captures the number
        // alone, by value, and does not depend on the local list.
        w.insert(QStringLiteral("frmSettings-") + mailTypes[type], [type] {
            auto dlg = std::make_unique<frmSettings>();
            dlg->findChild<QTabWidget *>(QStringLiteral("tabSettings"))->setCurrentIndex(1);
            dlg->findChild<QAbstractButton *>(QStringLiteral("optEmail_%1").arg(type))->click();
            return std::unique_ptr<QWidget>(std::move(dlg));
        });
    }
    w.insert(QStringLiteral("frmTechSupport"), [] {
        // The mailbox setting and the general settings are both stored before the dialog is
        // constructed. Unlike the frmAutoAssign entries, the created settings are not made the
        // current ones here, so the dialog has to get them on its own.
        UserSettings::SaveSetting(QStringLiteral("TW"), QStringLiteral("Support"), QStringLiteral("SupportMailbox"),
                                  QStringLiteral("support@example.com"));
        Generalinfos infos;
        infos.Create(QStringLiteral("Acme"), QStringLiteral("Ann"), QStringLiteral("ann@acme.test"),
                     QStringLiteral("Lee"), QStringLiteral("smtp.acme.test"), 0, false, QStringLiteral("pop.acme.test"),
                     QStringLiteral("ann"), QString(), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), 2, 0,
                     QStringLiteral("NA"), QString(), QString(), false, QString(), QString(), true);
        auto dlg = std::make_unique<frmTechSupport>();
        dlg->findChild<QPlainTextEdit *>(QStringLiteral("txtBody"))
            ->setPlainText(QStringLiteral("Leads from the web form stopped arriving this morning."));
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    // The text import wizard on each of its panels, on a small file with a custom field.
    for (int panel = 1; panel <= 4; ++panel) {
        w.insert(QStringLiteral("frmImportText-%1").arg(panel), [panel] {
            // The custom field comes before the dialog because panel 4 expects a row for Budget in
            // its grid.
            RecordStore::Execute(GetConnection(),
                                 QStringLiteral("INSERT INTO LeadCustomColumns (columnname, leadtypeid) VALUES ('Budget', 1)"),
                                 {}, QStringLiteral("windowshot"));
            // The file has a fixed name in the temporary folder and is overwritten by every run.
            // It stays there afterwards, since the dialog may still need it when the factory has
            // returned.
            const QString path = QDir::temp().filePath(QStringLiteral("windowshot-leads.csv"));
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // The rows cover the cases a reader of such files must handle: a quoted value with a
            // comma in it, \"12,000\", which is one field and not two, a plain number, and an
            // empty last field after Greta's address.
            file.write("First Name,Last Name,City,E-mail,Budget\r\n"
                       "Mary Ann,Van Dyke,Boston,mary@example.com,\"12,000\"\r\n"
                       "Ben,Okafor,Chicago,ben@example.com,5000\r\n"
                       "Greta,Lindqvist,Albany,greta@example.com,\r\n");
            // Closing writes out the buffered text, so the file is complete before OpenTextFile
            // reads it below.
            file.close();
            auto dlg = std::make_unique<frmImportText>();
            auto click = [&](const char *name) {
                dlg->findChild<QAbstractButton *>(QString::fromLatin1(name))->click();
            };
            // Moves from the first panel up to the third at most. Panel 1 gives no click, panel 2
            // one, and panels 3 and 4 two each. Panel 4 gets its third click further down, after
            // the file and its description have been filled in.
            for (int i = 1; i < qMin(panel, 3); ++i)
                click("cmdNext");
            if (panel >= 3) {
                // The path is handed over directly, which takes the place of a file chooser that
                // nobody could operate here.
                dlg->OpenTextFile(path);
                dlg->findChild<QLineEdit *>(QStringLiteral("txtDesc"))->setText(QStringLiteral("Trade show list"));
                dlg->findChild<QComboBox *>(QStringLiteral("cboCamp"))->setCurrentIndex(0);
            }
            if (panel == 4) {
                click("cmdNext");
                auto *grid = dlg->findChild<QTableWidget *>(QStringLiteral("SGGrid1"));
                // Each position is a grid row, and an empty text means the row is left as it is:
                // City goes to row 4 and E-mail to row 10. The list depends on the order of the
                // import fields in the grid, so it has to follow any change of that order.
                const QStringList headings{"First Name", "Last Name", "", "", "City", "", "", "", "", "", "E-mail"};
                for (int r = 0; r < headings.size(); ++r)
                    if (!headings[r].isEmpty())
                        qobject_cast<QComboBox *>(grid->cellWidget(r, 0))->setCurrentText(headings[r]);
                // The custom field has the last row of the grid. This holds because Budget is the
                // only custom field seeded; with a second one the last row could belong to another
                // field.
                qobject_cast<QComboBox *>(grid->cellWidget(grid->rowCount() - 1, 0))->setCurrentText(QStringLiteral("Budget"));
            }
            return std::unique_ptr<QWidget>(std::move(dlg));
        });
    }
    // The file panel of a stored text map whose file is gone: "The file was not found" was
    // answered, and the map's description, campaign and path show as stored.
    w.insert(QStringLiteral("frmImportText-3-filegone"), [] {
        const auto run = [](const QString &sql, const QVariantList &binds = {}) {
            RecordStore::Execute(GetConnection(), sql, binds, QStringLiteral("windowshot"));
        };
        // The stored path points to a file that is not expected to exist on the machine running
        // the tool. That missing file is the case to be shown.
        run(QStringLiteral("INSERT INTO ImportMap (mapname, searchon, searchfortext, lasttextfilename, maptype, leadcode) "
                           "VALUES ('Home show 2024', 'COMMA', '/home/olga/Documents/;', "
                           "'/home/olga/Documents/homeshow-2024.csv', 3, '-Unknown-')"));
        // The new map's id is not known in advance, so it is looked up as the highest one. Both
        // pairs therefore attach to the map just inserted.
        run(QStringLiteral("INSERT INTO ImportMapColumns (importmapid, sourcecolname, destcolname) VALUES "
                           "((SELECT MAX(mapid) FROM ImportMap), 'First', 'fname'), "
                           "((SELECT MAX(mapid) FROM ImportMap), 'Last', 'lname')"));
        // Installed before the dialog is built, because a real message box would wait for a click
        // that never comes. Title and text go to standard output, so the run still shows which
        // boxes came up. The responder captures nothing, so it can stay installed until the
        // process ends.
        MessageService::SetResponder([](const MessageRequest &r) {
            std::printf("box: %s | %s\n", qPrintable(r.title), qPrintable(r.text));
            return QMessageBox::Ok;
        });
        auto dlg = std::make_unique<frmImportText>();
        dlg->findChild<QListWidget *>(QStringLiteral("lstMaps"))->setCurrentRow(1);
        // Two clicks lead to the third panel, as in the loop of the numbered entries above. The
        // missing file is met on the way there.
        for (int i = 0; i < 2; ++i)
            dlg->findChild<QAbstractButton *>(QStringLiteral("cmdNext"))->click();
        return std::unique_ptr<QWidget>(std::move(dlg));
    });
    w.insert(QStringLiteral("LeadGrid"), [] {
        leadFixture();
        // Saved before the grid is constructed and loaded, so that it is in place if the grid
        // reads its column settings at either point.
        UserSettings::SaveSetting(QStringLiteral("TWNAGENT"), QStringLiteral("Grid Settings"), QStringLiteral("Status"),
                                  QStringLiteral("1"));
        auto grid = std::make_unique<LeadGrid>();
        // The grid normally lives inside a window that gives it its size. Shown on its own it
        // needs one set here, and the same goes for the two panels below.
        grid->resize(760, 260);
        grid->LoadFolder(Leads::FolderActive);
        return std::unique_ptr<QWidget>(std::move(grid));
    });
    w.insert(QStringLiteral("LeadDetailPanel"), [] {
        auto panel = std::make_unique<LeadDetailPanel>();
        panel->resize(320, 360);
        // The fixture is run as the argument, so the lead exists by the time DisplayDetails gets
        // its id. The panel itself is constructed before any lead is stored.
        panel->DisplayDetails(leadFixture());
        return std::unique_ptr<QWidget>(std::move(panel));
    });
    w.insert(QStringLiteral("RepStatsPanel"), [] {
        leadFixture();
        auto panel = std::make_unique<RepStatsPanel>();
        panel->resize(320, 300);
        // The figures are computed on request, so the refresh has to come after the fixture has
        // stored its leads.
        panel->RefreshRepStats();
        return std::unique_ptr<QWidget>(std::move(panel));
    });
    // The tab numbers are 0 for the data, 1 for the status and 2 for the notes. A new lead has
    // only the first two as pictures, since the notes step in LeadWindow selects an existing note.
    w.insert(QStringLiteral("frmLead-data"), [] { return LeadWindow(true, 0); });
    w.insert(QStringLiteral("frmLead-status"), [] { return LeadWindow(true, 1); });
    w.insert(QStringLiteral("frmLead-notes"), [] { return LeadWindow(true, 2); });
    w.insert(QStringLiteral("frmLead-new"), [] { return LeadWindow(false, 0); });
    w.insert(QStringLiteral("frmLead-new-status"), [] { return LeadWindow(false, 1); });
    // The Help menu as each role sees it: its entries, shortcuts and states.
    for (const auto &[name, role, rep] : {std::tuple{"admin", RoleAdministrator, 2}, std::tuple{"manager", RoleManager, 3},
                                         std::tuple{"rep", RoleSalesRep, 4}}) {
        // Names introduced by a structured binding cannot be captured directly in every C++
        // standard, so role and rep are copied into captures of their own. The copies also keep
        // them valid after the loop.
        w.insert(QStringLiteral("HelpMenu-") + QLatin1String(name), [role = role, rep = rep] {
            std::unique_ptr<QWidget> window = MainWindowAs(role, rep);
            // A new menu is filled with the actions of the window's Help menu. Adding an action to
            // a menu does not transfer ownership, so the main window must outlive this menu; it is
            // released from its pointer and deleted when the menu is destroyed.
            auto menu = std::make_unique<QMenu>();
            menu->addActions(window->findChild<QMenu *>(QStringLiteral("mnuHelp"))->actions());
            // The window that owns the entries goes with the picture.
            QObject::connect(menu.get(), &QObject::destroyed, [w = window.release()] { delete w; });
            return std::unique_ptr<QWidget>(std::move(menu));
        });
    }
    // The reports pane after a run of Lead List over March.
    w.insert(QStringLiteral("ReportsPane"), [] {
        // The folder of the report templates is set first, because the pane needs the templates
        // when Run is called.
        ReportTemplate::SetFolder(QStringLiteral(TW_REPORTS_DIR));
        std::unique_ptr<QWidget> window = MainWindowAs(RoleAdministrator, 2);
        // The cast is sound because MainWindowAs builds an SDIMain in every case and only returns
        // it as a QWidget.
        auto *main = static_cast<SDIMain *>(window.get());
        main->findChild<QAction *>(QStringLiteral("mnuReports"))->trigger();
        auto *pane = main->findChild<ReportsPane *>(QStringLiteral("rptPane"));
        pane->findChild<QComboBox *>(QStringLiteral("cboRpt"))->setCurrentText(QStringLiteral("Lead List"));
        // The range runs from 1 March to 31 May 2024 and takes in the dates of all six seeded
        // leads, which lie between 15 March and 2 May.
        pane->findChild<DateBox *>(QStringLiteral("pvFrom"))->SetValue(QDate(2024, 3, 1));
        pane->findChild<DateBox *>(QStringLiteral("pvTo"))->SetValue(QDate(2024, 5, 31));
        // Shown before the run, unlike the other entries, so that the pane has its final size when
        // the report is laid out. The later show() in main then changes nothing.
        window->show();
        pane->Run();
        return window;
    });
    // The follow-ups pane on a month with several follow-ups, two on one day, one overdue
    // and one completed.
    w.insert(QStringLiteral("FollowupsPane"), [] {
        SeedMainWindowFixture();
        const QDate today = QDate::currentDate();
        // The follow-ups are placed in the current month, counted from its first day, so they are
        // on the page the pane opens with. The highest day used is 24, which every month has.
        const QDate first(today.year(), today.month(), 1);
        // The lead numbers follow the insertion order of SeedMainWindowFixture: 1 is Paula, 2 Tom,
        // 3 Olive and 4 Ben. The name is stored next to the id, so the two must agree. Which open
        // ones are past depends on the day of the run: on the 20th, those of the 9th and 17th are.
        const struct { int day; const char *time; const char *name; int lead; int done; const char *type; } rows[] = {
            {2, " -", "Paula Parker", 1, 1, "Phone Call"},
            {9, "9:00 AM", "Tom Turner", 2, 0, "Personal Meeting"},
            {9, "1:30 PM", "Olive Owens", 3, 0, "Send Quote"},
            {17, "10:15 AM", "Ben Brooks", 4, 0, "Phone Call"},
            {24, " -", "Paula Parker", 1, 0, "Follow up"}};
        for (const auto &r : rows)
            RecordStore::Execute(GetConnection(),
                                 QStringLiteral("INSERT INTO LeadFollowups (contactname, followupdate, followuptime, leadid, "
                                                "completed, followuptype, followupmemo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                 {QString::fromLatin1(r.name), first.addDays(r.day - 1).startOfDay(),
                                  QString::fromLatin1(r.time), r.lead, r.done, QString::fromLatin1(r.type),
                                  QStringLiteral("Talk about the offer")},
                                 QStringLiteral("windowshot"));
        // The steps of MainWindowAs are repeated here because that function seeds and loads in one
        // go, and the follow-ups have to be stored between the two.
        CurrentUser().setRole(RoleAdministrator);
        CurrentUser().setRepID(2);
        auto window = std::make_unique<SDIMain>();
        window->resize(1200, 760);
        window->Load();
        // The pane is opened through its menu action, so the window switches to it by the same
        // path as for a user.
        window->findChild<QAction *>(QStringLiteral("mnuFollowups"))->trigger();
        return std::unique_ptr<QWidget>(std::move(window));
    });
    w.insert(QStringLiteral("SDIMain-admin"), [] { return MainWindowAs(RoleAdministrator, 2); });
    w.insert(QStringLiteral("SDIMain-manager"), [] { return MainWindowAs(RoleManager, 3); });
    w.insert(QStringLiteral("SDIMain-rep"), [] { return MainWindowAs(RoleSalesRep, 4); });
    // The Outbox with a lead waiting for its first send and one the server refused twice.
    w.insert(QStringLiteral("SDIMain-outbox"), [] {
        auto window = MainWindowAs(RoleAdministrator, 2);
        // The lead is looked up by last name, which is unique among the seeded leads, so the queue
        // rows do not depend on generated ids. Rep 4 is Sue, who owns both leads.
        const QString queue = QStringLiteral("INSERT INTO OutboundLeadQueue (leadid, repid, recipientsemail, origdate, "
                                             "lastsubmission, attempts, status) VALUES "
                                             "((SELECT leadid FROM Lead WHERE lname = ?), 4, ?, ?, ?, ?, ?)");
        RecordStore::Execute(GetConnection(), queue,
                             {QStringLiteral("Parker"), QStringLiteral("sue@example.com"), QStringLiteral("2024-05-02 09:20:00"),
                              QStringLiteral("2024-05-02 09:20:00"), 0, QString()},
                             QStringLiteral("windowshot"));
        // The attempts count and the status text belong together: this row has 2 attempts and the
        // server's reply, while Parker's has 0 attempts and no text.
        RecordStore::Execute(GetConnection(), queue,
                             {QStringLiteral("Turner"), QStringLiteral("old.address@refused.invalid"),
                              QStringLiteral("2024-05-01 15:00:00"), QStringLiteral("2024-05-02 08:00:00"), 2,
                              QStringLiteral("An error was reported in response to a recipient address. The SMTP server may "
                                             "refuse to handle mail for unknown recipients (server: 550 5.1.1 Recipient refused)")},
                             QStringLiteral("windowshot"));
        auto *nav = window->findChild<QListWidget *>(QStringLiteral("suiNav"));
        // The entry is found by its exact caption, so renaming the Outbox in the navigation list
        // needs a change here.
        QListWidgetItem *outbox = nav->findItems(QStringLiteral("Outbox"), Qt::MatchExactly).value(0);
        nav->setCurrentItem(outbox);
        // The queue rows were added after the window had loaded. Sending itemClicked, which
        // setCurrentItem does not do, makes the window open the folder now and so read the new
        // rows.
        emit nav->itemClicked(outbox);
        return window;
    });
    return w;
}
} // namespace

int main(int argc, char *argv[])
{
    // Comes before QApplication because Qt chooses its platform in that constructor; a change to
    // the environment made later would have no effect on it.
    TestSupport::InitEnvironment();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto table = windows();
    // Answered before a database is created, as the names come from the table alone.
    if (args.size() == 2 && args[1] == QStringLiteral("--list")) {
        for (const QString &name : table.keys())
            std::printf("%s\n", qPrintable(name));
        return 0;
    }
    // The name is checked before anything is created. It also protects the call below: a missing
    // key would yield an empty factory, and calling that throws.
    if (args.size() != 3 || !table.contains(args[1])) {
        std::fprintf(stderr, "usage: windowshot WINDOW OUT.png  (windowshot --list)\n");
        return 2;
    }
    TestSupport::FreshDatabase();
    // The window is declared after app and is therefore destroyed before it, as Qt requires of
    // widgets. The fresh database must be in place first, since the factory starts storing its
    // rows at once.
    std::unique_ptr<QWidget> window = table.value(args[1])();
    window->show();
    // Handles the events that showing the window has queued, such as layout and paint requests, so
    // that the grab below gets the settled window.
    QApplication::processEvents();
    // The image format follows from the suffix of the file name. An unknown suffix and a path that
    // cannot be written both make save return false, which ends the run with code 1; code 2 is
    // kept for wrong arguments.
    if (!window->grab().save(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
