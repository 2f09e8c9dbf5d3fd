-- The one schema of the program and the mail engine. A new database file is
-- made from it. Where code addresses a table's columns by position, the order
-- below is that order, and tests pin it: add a column at the end of its table.
-- Conventions: autonumber keys are never reused; Yes/No columns hold 0/1 and
-- are tested as <> 0; dates are text 'YYYY-MM-DD HH:MM:SS' (local time);
-- money is INTEGER in ten-thousandths; text keys compare without case.
-- A change here after the first release is also an upgrade step in
-- common/base/schemaupgrade.cpp, so existing databases follow it.

-- Foundation tables: settings row, stages, statuses, region codes,
-- custom lead field definitions, lead types and lead sources.
-- Yes/No columns hold 0/1 and are tested as <> 0.

-- The installation's one settings row. No key: "the settings" is the first
-- row in rowid order. Every column is addressed by name (here and by the mail
-- engine); readers fail on Null, so every column is NOT NULL. Text columns
-- that are stored as one blank when empty default to ' '.
CREATE TABLE GeneralInfo (
    Usercompany     TEXT    NOT NULL DEFAULT '',   -- owner's company name
    Userfname       TEXT    NOT NULL DEFAULT '',   -- owner's first name; the current user's first name at start
    Userfromaddress TEXT    NOT NULL DEFAULT ' ',  -- owner's e-mail: from-address of outgoing mail, owner e-mail of own leads
    Userlname       TEXT    NOT NULL DEFAULT '',   -- owner's last name
    Usersmtpserver  TEXT    NOT NULL DEFAULT ' ',  -- SMTP server name
    AutoAssign      INTEGER NOT NULL DEFAULT 0,    -- assignment mode: 0 by hand, 1 all active reps with autolimit, 2 by rules
    usemapi         INTEGER NOT NULL DEFAULT 0,    -- Yes/No: mail settings usable for prospect e-mail
    userpopserver   TEXT    NOT NULL DEFAULT ' ',  -- POP3/IMAP server name
    username        TEXT    NOT NULL DEFAULT ' ',  -- POP3/IMAP account name
    password        TEXT    NOT NULL DEFAULT ' ',  -- POP3/IMAP password, sealed ('enc1:' + base64)
    accesscode      TEXT    NOT NULL DEFAULT '',   -- owner code: 32 upper-case hex digits, fixed when the row is created
    mailset         INTEGER NOT NULL DEFAULT 0,    -- mail access: 0 none, 1 mail-client account, 2 POP3 and SMTP
    autolimit       INTEGER NOT NULL DEFAULT 0,    -- mode 1: most leads a rep holds at a time; 0 no limit
    defmapifolder   TEXT    NOT NULL DEFAULT '',   -- chosen mail-client folder; 'NA' when none is chosen
    phwork          TEXT    NOT NULL DEFAULT '',   -- input mask of the work-phone field; max 50
    phother         TEXT    NOT NULL DEFAULT '',   -- input mask of home, cell and fax fields; max 50
    smtpauth        INTEGER NOT NULL DEFAULT 0,    -- Yes/No: SMTP server requires user name and password
    smtpusername    TEXT    NOT NULL DEFAULT ' ',  -- SMTP user name
    smtppwd         TEXT    NOT NULL DEFAULT ' '   -- SMTP password, sealed ('enc1:' + base64)
);

-- Stages (departments responsible for a lead). Leads carry the name as text
-- in Lead.currstate. The record writes BY POSITION: 0 statename,
-- 1 issystemtype; the list reads by name.
CREATE TABLE state (
    statename    TEXT    NOT NULL COLLATE NOCASE PRIMARY KEY,  -- pos 0: stage name, the key
    issystemtype INTEGER NOT NULL DEFAULT 0                     -- pos 1: Yes/No system row, hidden from the stage editor
);

-- Lead statuses. Leads carry the text in Lead.statusid; the lead lists join
-- on it, so a lead is listed only while its status has a row here.
-- The record writes BY POSITION: 0 statusdescription, 1 is_systemtype; the
-- mail engine inserts rows setting only the first column, so the flag's
-- default matters.
CREATE TABLE Status (
    statusdescription TEXT    NOT NULL COLLATE NOCASE PRIMARY KEY,  -- pos 0: status text, the key; max 50 (cut by the record)
    is_systemtype     INTEGER NOT NULL DEFAULT 0                     -- pos 1: Yes/No system row, hidden from the status editor
);

-- Region codes / customer types. Leads and campaigns carry the code as text.
-- The record writes BY POSITION: 0 regioncode, 1 is_systemtype; the mail
-- engine inserts rows setting only the first column, and takes the first
-- system row as the fallback region of synchronised leads.
CREATE TABLE RegionCode (
    regioncode    TEXT    NOT NULL COLLATE NOCASE PRIMARY KEY,  -- pos 0: the code, the key
    is_systemtype INTEGER NOT NULL DEFAULT 0                     -- pos 1: Yes/No system row, hidden from the region editor
);

-- Custom lead field definitions; the values live in customdata.
-- Addressed BY POSITION by the record and the mail engine:
-- 0 leadcustomid, 1 columnname, 2 columntype, 3 leadtypeid; the list reads
-- by name.
CREATE TABLE LeadCustomColumns (
    leadcustomid INTEGER PRIMARY KEY AUTOINCREMENT,          -- pos 0: field number; customdata.leadcustomid refers to it
    columnname   TEXT    NOT NULL COLLATE NOCASE UNIQUE,     -- pos 1: field name as users see it; a second equal name is refused
    columntype   TEXT    NOT NULL DEFAULT '',                -- pos 2: never interpreted: '1' from the editor, 'NA' from intake
    leadtypeid   INTEGER NOT NULL DEFAULT 0                  -- pos 3: lead type of the field; always 1 as written
);

-- Every field list is loaded per lead type in name order (also once per new lead).
CREATE INDEX LeadCustomColumns_leadtypeid ON LeadCustomColumns (leadtypeid, columnname);

-- Kinds of lead. Read and written BY POSITION: 0 leadtype, 1 leadtypename.
CREATE TABLE LeadType (
    leadtype     INTEGER PRIMARY KEY AUTOINCREMENT,  -- pos 0: lead type number (Lead.leadtype, LeadCustomColumns.leadtypeid)
    leadtypename TEXT    NOT NULL DEFAULT ''          -- pos 1: lead type name
);

-- Sources a lead can come from. Read and written by name.
CREATE TABLE LeadSource (
    sourcename    TEXT    NOT NULL COLLATE NOCASE PRIMARY KEY,  -- source name, the key
    is_systemtype INTEGER NOT NULL DEFAULT 0                     -- Yes/No system row
);


-- The stage staged leads carry until somebody sets one.
INSERT INTO state (statename, issystemtype) VALUES (' -Unknown-', 1);
-- The two kinds of lead: ordinary and converted.
INSERT INTO LeadType (leadtype, leadtypename) VALUES (1, 'Lead');
INSERT INTO LeadType (leadtype, leadtypename) VALUES (2, 'Converted');

-- Rows an installed database holds from its creation.
-- The status that web leads and imported leads get; a system row so that it
-- cannot be renamed or deleted from the status editor.
INSERT INTO Status (statusdescription, is_systemtype) VALUES ('- New -', 1);
-- The region of a lead without one (leading blank); also the fallback region
-- of synchronised leads.
INSERT INTO RegionCode (regioncode, is_systemtype) VALUES (' -Unknown-', 1);

-- Leads, users, notes and custom values.
-- Flags are 0/1, tested as <> 0. Dates are 'YYYY-MM-DD HH:MM:SS' local time;
-- '1899-12-30 00:00:00' is the "no date" value the records hold.

-- Users. Positions 0-9 are written by position; the rest by name.
CREATE TABLE Rep (
    repid      INTEGER PRIMARY KEY AUTOINCREMENT,        -- 0
    lastname   TEXT NOT NULL DEFAULT '' COLLATE NOCASE,  -- 1  never Null: lists concatenate first || ' ' || last
    firstname  TEXT NOT NULL DEFAULT '' COLLATE NOCASE,  -- 2
    middle     TEXT COLLATE NOCASE,                      -- 3
    inactive   INTEGER NOT NULL DEFAULT 0,               -- 4  takes no rule leads, cannot sign in
    email      TEXT COLLATE NOCASE,                      -- 5  reps from other installations are found by it
    fax        TEXT COLLATE NOCASE,                      -- 6
    hphone     TEXT COLLATE NOCASE,                      -- 7
    wphone     TEXT COLLATE NOCASE,                      -- 8
    hastw      INTEGER NOT NULL DEFAULT 0,               -- 9  runs the program himself: machine-readable leads
    issystem   INTEGER NOT NULL DEFAULT 0,               -- 10 the one placeholder rep that holds unassigned leads
    -- the four sign-in columns that older databases gain by an update; never Null
    manager    INTEGER NOT NULL DEFAULT 0,               -- 11 repid of his manager, 0 none
    username   TEXT NOT NULL DEFAULT '' COLLATE NOCASE
               CHECK (length(username) <= 50),           -- 12 sign-in name; over-long names are refused here
    pwd        TEXT NOT NULL DEFAULT ''
               CHECK (length(pwd) <= 50),                -- 13 password hash (version tag + base64), never clear text
    srvrole    INTEGER NOT NULL DEFAULT 0                -- 14 1 Administrator, 2 Manager, 3 Sales Rep, 0 none
);

-- One row per lead. Columns 0-24, 26, 27, 31, 34, 36, 37, 39 are written by position;
-- the others take the free slots. Installations exchange rows by position (1-35),
-- so this order is binding everywhere.
CREATE TABLE Lead (
    leadid       INTEGER PRIMARY KEY AUTOINCREMENT,                        -- 0
    fname        TEXT COLLATE NOCASE,                                      -- 1  Null = no first name (receivers split names then)
    lname        TEXT COLLATE NOCASE,                                      -- 2
    mi           TEXT COLLATE NOCASE,                                      -- 3
    dob          TEXT NOT NULL DEFAULT '1899-12-30 00:00:00',              -- 4  date of birth
    social       TEXT COLLATE NOCASE,                                      -- 5
    address1     TEXT COLLATE NOCASE,                                      -- 6  duplicate test with names
    address2     TEXT COLLATE NOCASE,                                      -- 7
    city         TEXT COLLATE NOCASE,                                      -- 8
    state        TEXT COLLATE NOCASE,                                      -- 9
    zip          TEXT COLLATE NOCASE,                                      -- 10
    hphone       TEXT COLLATE NOCASE,                                      -- 11
    wphone       TEXT COLLATE NOCASE,                                      -- 12
    fax          TEXT COLLATE NOCASE,                                      -- 13
    cell         TEXT COLLATE NOCASE,                                      -- 14
    email        TEXT COLLATE NOCASE,                                      -- 15 duplicate test on its own
    ownercode    TEXT NOT NULL DEFAULT ' ' COLLATE NOCASE,                 -- 16 access code of the owning installation
    leadtype     INTEGER NOT NULL DEFAULT 1,                               -- 17 1 ordinary, 2 converted
    datein       TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),     -- 18 lists sort and the poll selects by it
    statusid     TEXT NOT NULL DEFAULT '- New -' COLLATE NOCASE,           -- 19 status description; imports write none
    regioncode   TEXT NOT NULL DEFAULT ' -Unknown-' COLLATE NOCASE,        -- 20 region / customer category
    leadcode     TEXT NOT NULL DEFAULT '-Unknown-' COLLATE NOCASE,         -- 21 ad campaign / referral source
    county       TEXT COLLATE NOCASE,                                      -- 22
    country      TEXT COLLATE NOCASE,                                      -- 23
    repid        INTEGER NOT NULL DEFAULT 0,                               -- 24 assigned rep (the system rep while unassigned); may dangle
    reserved2    TEXT DEFAULT 'Unknown' COLLATE NOCASE,                    -- 25 origin ("Manually Entered", "Text Import", ...)
    hasnotes     INTEGER NOT NULL DEFAULT 0,                               -- 26
    hasfollowups INTEGER NOT NULL DEFAULT 0,                               -- 27
    readlead     INTEGER NOT NULL DEFAULT 0,                               -- 28 a user has opened it
    deleted      INTEGER NOT NULL DEFAULT 0,                               -- 29 marked for deletion (merge code writes 1/0)
    substate     INTEGER NOT NULL DEFAULT 0,                               -- 30 0 active, 1 archived
    datesold     TEXT DEFAULT '1899-12-30 00:00:00',                       -- 31
    issystem     INTEGER NOT NULL DEFAULT 0,                               -- 32 system lead, left out of the admin's non-system list
    dateassigned TEXT,                                                     -- 33 last hand-over to a rep; Null until then
    soldprice    INTEGER NOT NULL DEFAULT 0,                               -- 34 currency, ten-thousandths
    issold       INTEGER NOT NULL DEFAULT 0,                               -- 35 written by the web-lead staging, read by the engine
    trackingid   TEXT NOT NULL DEFAULT (upper(hex(randomblob(16)))) COLLATE NOCASE, -- 36 identity across installations (32 hex digits)
    owneremail   TEXT COLLATE NOCASE,                                      -- 37 from-address of the owning installation
    currstate    TEXT NOT NULL DEFAULT '' COLLATE NOCASE,                  -- 38 stage name; staging rows put " -Unknown-" here
    notifyonly   INTEGER NOT NULL DEFAULT 0                                -- 39
);
CREATE INDEX idx_lead_trackingid ON Lead(trackingid);
-- Also counts each rep's leads by status for the rep statistics without the table rows.
CREATE INDEX idx_lead_repid_status ON Lead(repid, statusid);
CREATE INDEX idx_lead_statusid   ON Lead(statusid);
CREATE INDEX idx_lead_datein     ON Lead(datein);
-- Find Lead lists its matches by last name a page at a time, and finds last-name prefixes.
CREATE INDEX idx_lead_lname ON Lead(lname);
-- The reports over many leads read them in their own order and filter the dates in these
-- indexes, instead of sorting every lead of the period: Mailing Labels by name, Lead
-- Summary by rep and status as stored (case apart), Ad Campaign Summary by campaign.
CREATE INDEX idx_lead_labels ON Lead(lname, fname, datein);
CREATE INDEX idx_lead_rep_status_date ON Lead(repid, statusid COLLATE BINARY, datein);
CREATE INDEX idx_lead_code_date ON Lead(leadcode, datein);
-- The mail engine's merge looks a staged lead up by name and address or by e-mail,
-- without regard to case, trailing blanks or apostrophes; these keys are its expressions.
CREATE INDEX idx_lead_name_key  ON Lead(UPPER(REPLACE(RTRIM(lname), '''', '')), UPPER(REPLACE(RTRIM(fname), '''', '')));
CREATE INDEX idx_lead_email_key ON Lead(UPPER(REPLACE(RTRIM(email), '''', '')));

-- The grid's folder lists read every column they show from this index, newest first,
-- without visiting the table rows.
CREATE INDEX idx_lead_grid ON Lead(datein, deleted, substate, issystem, repid, statusid, regioncode,
                                   hasnotes, hasfollowups, readlead, lname, fname, owneremail);

-- One custom value of one lead. Positions 1-3 are written by position.
CREATE TABLE customdata (
    customdataid INTEGER PRIMARY KEY AUTOINCREMENT,                        -- 0
    customdata   TEXT DEFAULT ' ' COLLATE NOCASE,                          -- 1 value, up to 254 characters; ' ' when empty
    leadcustomid INTEGER NOT NULL,                                         -- 2 LeadCustomColumns.leadcustomid; not enforced, dangling rows are just not loaded
    leadid       INTEGER NOT NULL REFERENCES Lead(leadid) ON DELETE CASCADE -- 3
);
CREATE INDEX idx_customdata_leadid       ON customdata(leadid);
CREATE INDEX idx_customdata_leadcustomid ON customdata(leadcustomid);

-- Notes on a lead. Positions 0-4 are read by position. The mail engine and the
-- assignment insert rows without date or type: the defaults stand in.
CREATE TABLE LeadNotes (
    leadnoteid INTEGER PRIMARY KEY AUTOINCREMENT,                          -- 0
    notes      TEXT NOT NULL DEFAULT '',                                   -- 1 note text
    notedate   TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),       -- 2 time of insertion when not given
    leadid     INTEGER NOT NULL REFERENCES Lead(leadid) ON DELETE CASCADE, -- 3
    notetype   INTEGER NOT NULL DEFAULT 0,                                 -- 4 0 history, 1 user/manual, 2 auto/follow-up, 3 created, 4 status/mark
    notecode   TEXT DEFAULT ''                                             -- 5 "None" from the note record; unread
);
CREATE INDEX idx_leadnotes_leadid ON LeadNotes(leadid);

-- Notes waiting to go to the installation that owns their lead.
-- Positions 0-2 are read by position. A queued forward goes with its note, so a
-- deleted note is never sent as an empty message the owner cannot apply; but a
-- deleted lead takes its notes along, and the owner must still hear of them:
-- the forward then keeps a copy of its note (notedate, notetype, notes; Null
-- while the note itself is there) and is sent from that copy.
CREATE TABLE OutboundNoteQueue (
    outboundnoteid INTEGER PRIMARY KEY AUTOINCREMENT,                      -- 0
    leadtrackingid TEXT NOT NULL DEFAULT '' COLLATE NOCASE,                -- 1 the lead's trackingid
    noteid         INTEGER NOT NULL,                                       -- 2 LeadNotes.leadnoteid
    sendto         TEXT NOT NULL DEFAULT '' COLLATE NOCASE,                -- 3 owner installation's address
    leadid         INTEGER NOT NULL DEFAULT 0,                             -- 4 the lead (kept after the lead is gone)
    status         TEXT NOT NULL DEFAULT '',                               -- 5 "Sending" or the last send error (<= 255)
    attempts       INTEGER NOT NULL DEFAULT 0,                             -- 6
    lastsubmission TEXT,                                                   -- 7 Null until the first attempt
    inprogress     INTEGER NOT NULL DEFAULT 0,                             -- 8 0 waiting, 1 being sent
    notedate       TEXT,                                                   -- 9 the kept copy of the note
    notetype       INTEGER,                                                -- 10
    notes          TEXT                                                    -- 11 Null: the note is read from LeadNotes
);
CREATE INDEX idx_outboundnotequeue_leadid ON OutboundNoteQueue(leadid);
CREATE INDEX idx_outboundnotequeue_noteid ON OutboundNoteQueue(noteid);
CREATE TRIGGER LeadNotes_delete_forward AFTER DELETE ON LeadNotes
BEGIN
    DELETE FROM OutboundNoteQueue WHERE noteid = old.leadnoteid AND notes IS NULL;
END;
CREATE TRIGGER Lead_delete_keeps_note_forwards BEFORE DELETE ON Lead
BEGIN
    UPDATE OutboundNoteQueue
       SET notedate = (SELECT n.notedate FROM LeadNotes n WHERE n.leadnoteid = OutboundNoteQueue.noteid),
           notetype = (SELECT n.notetype FROM LeadNotes n WHERE n.leadnoteid = OutboundNoteQueue.noteid),
           notes = (SELECT n.notes FROM LeadNotes n WHERE n.leadnoteid = OutboundNoteQueue.noteid)
     WHERE leadid = old.leadid AND notes IS NULL;
END;

-- Status history of a lead; statusid here is a number, unlike Lead.statusid.
CREATE TABLE LeadHistory (
    leadhistoryid INTEGER PRIMARY KEY AUTOINCREMENT,                       -- 0
    leadid        INTEGER NOT NULL DEFAULT 0,                              -- 1
    statusid      INTEGER NOT NULL DEFAULT 0                               -- 2
);
CREATE INDEX idx_leadhistory_leadid ON LeadHistory(leadid);

-- The system rep: holds every lead nobody is assigned to. No role, no sign-in,
-- never offered as a person; sorts first in name-ordered lists.
INSERT INTO Rep (repid, lastname, firstname, middle, inactive, email, fax, hphone, wphone,
                 hastw, issystem, manager, username, pwd, srvrole)
VALUES (1, '', '-Unassigned-', ' ', 0, ' ', ' ', ' ', ' ', 0, 1, 0, '', '', 0);

-- Import maps, campaign rules, ad campaigns, assignment rules, workflow
-- items, follow-ups, e-mail templates and the two outbound queues.
-- Dates are text 'YYYY-MM-DD HH:MM:SS'; Yes/No columns hold 0/1 and are
-- tested as <> 0; money is INTEGER in ten-thousandths.
-- Depends on tables created elsewhere in this file: RegionCode(regioncode)
-- (with the ' -Unknown-' row) and Lead(leadid).

-- ---------------------------------------------------------------------------
-- One import map: an e-mail map (maptype 1 or 2) or a remembered text-file
-- layout (maptype 3). Importmap reads the whole row BY POSITION (0..13) and
-- writes positions 1..13 BY POSITION; Mapname, Rowdelim, Coldelim,
-- Ignorefirstrow and Lasttextfilename are addressed only by position, so
-- the column order below is part of the format. Other readers use names.
CREATE TABLE ImportMap (
    mapid            INTEGER PRIMARY KEY AUTOINCREMENT, -- pos 0
    Mapname          TEXT    NOT NULL DEFAULT '',  -- pos 1: description shown in map lists; the editor accepts up to 254 characters
    Rowdelim         TEXT    NOT NULL DEFAULT ' ', -- pos 2: always ' '; never read back
    Coldelim         TEXT    NOT NULL DEFAULT '',  -- pos 3: ':' for e-mail maps, ' ' for text-file maps; never read back
    autosearch       INTEGER NOT NULL DEFAULT 0,   -- pos 4: Yes/No; text-file maps: watch the file's folder
    searchon         TEXT    NOT NULL DEFAULT '',  -- pos 5: 'Subject:' / 'From:' ('From Address:' understood), or 'COMMA' / 'TAB' for text-file maps
    searchfortext    TEXT    NOT NULL DEFAULT '',  -- pos 6: search texts each closed by ';' (or folder ending in '\' plus ';'); must hold at least 255 characters
    Ignorefirstrow   INTEGER NOT NULL DEFAULT 0,   -- pos 7: Yes/No; always 0, never read
    Lasttextfilename TEXT    NOT NULL DEFAULT ' ', -- pos 8: full path of a text-file map's file; ' ' for e-mail maps
    maptype          INTEGER NOT NULL DEFAULT 0,   -- pos 9: 1 e-mail, 2 e-mail tied to a mail folder, 3 text file
    inactive         INTEGER NOT NULL DEFAULT 0,   -- pos 10: Yes/No; switched-off maps are ignored by the intake
    leadcode         TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- pos 11: campaign given to the map's leads; '-- Custom --' lets the map's rules choose
    olfolder         TEXT    NOT NULL DEFAULT ' ', -- pos 12: mail folder watched by a type-2 map; ' ' when none
    leadformat       INTEGER NOT NULL DEFAULT 0    -- pos 13: 1 body, 2 .txt attachment, 3 non-blank body, 4 HTML attachment, 0 text-file map
);
-- Campaign renames reach maps through a trigger; deletes are checked by the campaign list.
CREATE INDEX ImportMap_leadcode ON ImportMap (leadcode);

-- ---------------------------------------------------------------------------
-- Which lead field a message label (or file heading) fills. Read and written
-- BY POSITION 0..3 by the program and by the mail engine.
CREATE TABLE ImportMapColumns (
    Importmapcolumnid INTEGER PRIMARY KEY AUTOINCREMENT,   -- pos 0
    importmapid       INTEGER NOT NULL                     -- pos 1: owning map
                      REFERENCES ImportMap(mapid) ON DELETE CASCADE,
    sourcecolname     TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- pos 2: label / heading, stored without any ':'
    destcolname       TEXT    NOT NULL DEFAULT ''          -- pos 3: Lead column or custom lead field name
);
-- One pair per map and label; the engine keys the pairs by label without
-- regard to case, so a case-only duplicate would break its load.
-- Also serves the per-message load of a map's pairs.
CREATE UNIQUE INDEX ImportMapColumns_map_source ON ImportMapColumns (importmapid, sourcecolname);

-- ---------------------------------------------------------------------------
-- Staging row for a lead text parsed through a map's pairs
-- (Importmapcolumns.ParseLeadBody); one column per fixed lead destination.
-- Custom-field destinations have no column here and are skipped.
-- Columns by name only; nothing reads the table back.
CREATE TABLE LEADIMPORT (
    fname      TEXT,
    lname      TEXT,
    mi         TEXT,
    address1   TEXT,
    address2   TEXT,
    city       TEXT,
    state      TEXT,
    zip        TEXT,
    hphone     TEXT,
    wphone     TEXT,
    fax        TEXT,
    email      TEXT,
    cell       TEXT,
    county     TEXT,
    country    TEXT,
    leadcode   TEXT,
    regioncode TEXT,
    currstate  TEXT,
    reserved2  TEXT  -- origin
);

-- ---------------------------------------------------------------------------
-- Campaign rules of a '-- Custom --' map: the first rule that holds gives
-- the lead its campaign. LeadImportRule writes positions 1..10 BY POSITION
-- and reads the key from position 0; everything else reads by name.
CREATE TABLE leadimportrules (
    id       INTEGER PRIMARY KEY AUTOINCREMENT,  -- pos 0
    leadcode TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- pos 1: campaign given when the rule holds
    mapid    INTEGER NOT NULL                    -- pos 2: owning map
             REFERENCES ImportMap(mapid) ON DELETE CASCADE,
    col1     TEXT    NOT NULL DEFAULT ' ',       -- pos 3: field of condition 1 ('City', 'State', 'Zip', 'County', 'Country', 'Origin' or a custom field)
    val1     TEXT    NOT NULL DEFAULT ' ',       -- pos 4: value of condition 1
    col2     TEXT    NOT NULL DEFAULT ' ',       -- pos 5: field of condition 2; ' ' when none
    val2     TEXT    NOT NULL DEFAULT ' ',       -- pos 6
    col3     TEXT    NOT NULL DEFAULT ' ',       -- pos 7: field of condition 3; ' ' when none
    val3     TEXT    NOT NULL DEFAULT ' ',       -- pos 8
    op1      TEXT    NOT NULL DEFAULT ' ',       -- pos 9: 'And' / 'Or' joining conditions 1 and 2; ' ' when none
    op2      TEXT    NOT NULL DEFAULT ' '        -- pos 10: 'And' / 'Or' joining conditions 2 and 3; ' ' when none
);
-- The intake reads a map's rules for every lead of a '-- Custom --' map.
CREATE INDEX leadimportrules_mapid ON leadimportrules (mapid);
CREATE INDEX leadimportrules_leadcode ON leadimportrules (leadcode);

-- ---------------------------------------------------------------------------
-- Ad campaigns; the description is the key and is carried by leads, maps
-- and rules. All access by name.
CREATE TABLE LeadCampaign (
    leadcode            TEXT    NOT NULL COLLATE NOCASE PRIMARY KEY, -- description and key; must hold 100 characters (new rows are cut to 99 and trimmed)
    regioncode          TEXT    COLLATE NOCASE          -- region copied onto the campaign's leads; up to 50 characters; Null reads as ' -Unknown-'
                        REFERENCES RegionCode(regioncode) ON UPDATE CASCADE,
    leadsource          TEXT    NOT NULL DEFAULT '',    -- kind of source ('Newspaper', 'Internet', ...)
    costofcampaign      INTEGER NOT NULL DEFAULT 0,     -- money; always 0, costs live in leadcampaigncost
    dateofcampaignstart TEXT    NOT NULL DEFAULT '1902-01-01 00:00:00', -- 1902-01-01 means no date
    dateofcampaignend   TEXT    NOT NULL DEFAULT '1902-01-01 00:00:00',
    is_systemtype       INTEGER NOT NULL DEFAULT 0      -- Yes/No; system rows are hidden from the campaign editor
);
CREATE INDEX LeadCampaign_regioncode ON LeadCampaign (regioncode);

-- Cost of a campaign over one period. All access by name.
CREATE TABLE leadcampaigncost (
    leadcostid          INTEGER PRIMARY KEY AUTOINCREMENT,
    leadcode            TEXT    NOT NULL COLLATE NOCASE  -- campaign; stored as its first 99 characters, trimmed
                        REFERENCES LeadCampaign(leadcode) ON DELETE CASCADE ON UPDATE CASCADE,
    dateofcampaignstart TEXT    NOT NULL DEFAULT '1902-01-01 00:00:00', -- first day
    dateofcampaignend   TEXT    NOT NULL DEFAULT '1902-01-01 00:00:00', -- last day, not before the first
    costofcampaign      INTEGER NOT NULL DEFAULT 0       -- money spent in the period
);
CREATE INDEX leadcampaigncost_leadcode ON leadcampaigncost (leadcode);

-- ---------------------------------------------------------------------------
-- Automatic-assignment rules. Positions 0, 1, 2, 4, 5 and 6 are read BY
-- POSITION (program and mail engine) and 1, 2, 4, 5, 6 written BY POSITION;
-- position 3 is a placeholder that keeps 4..6 in place; the exception
-- columns are by name.
CREATE TABLE AutoAssignments (
    autoassignid  INTEGER PRIMARY KEY AUTOINCREMENT,    -- pos 0
    description   TEXT    NOT NULL DEFAULT '' COLLATE NOCASE UNIQUE, -- pos 1: rule name; a second rule of the same name is refused
    columnvalue   TEXT    NOT NULL DEFAULT '',          -- pos 2: value, or values each followed by ';'
    regioncode    TEXT,                                 -- pos 3: left from an older layout; never written, only old region queries filter on it
    columnname    TEXT    NOT NULL DEFAULT '',          -- pos 4: lead column, custom field name or field caption tested
    tablename     TEXT    NOT NULL DEFAULT '',          -- pos 5: 'Lead', 'LeadCampaign', 'RegionCodes', 'Status', 'Stage', 'LeadCustomColumns'
    operator      TEXT    NOT NULL DEFAULT '',          -- pos 6: 'Equals' / 'Like'
    excolname     TEXT    NOT NULL DEFAULT ' -- No Exception --', -- exception field, as columnname
    excolvalue    TEXT    NOT NULL DEFAULT '--',        -- exception value(s), as columnvalue
    excoloperator TEXT    NOT NULL DEFAULT '--',        -- exception operator
    extable       TEXT    NOT NULL DEFAULT '--'         -- exception source word; '--' means no exception
);

-- Reps among which a rule shares its leads. AutoRep writes positions 1..2
-- and reads 0..2 BY POSITION; the engine reads and raises noassigns by name.
CREATE TABLE Autoreps (
    repassignid  INTEGER PRIMARY KEY AUTOINCREMENT,  -- pos 0
    autoassignid INTEGER NOT NULL                    -- pos 1: the rule
                 REFERENCES AutoAssignments(autoassignid) ON DELETE CASCADE,
    repid        INTEGER NOT NULL DEFAULT 0,         -- pos 2: the rep
    noassigns    INTEGER NOT NULL DEFAULT 0          -- leads this rule gave this rep; the lowest active counter gets the next lead
);
-- Per assigned lead: pick the rule's rep, then raise that rep's counter.
CREATE INDEX Autoreps_rule_rep ON Autoreps (autoassignid, repid);

-- ---------------------------------------------------------------------------
-- Workflow action items: on a status or stage change, notify a rep or hand
-- him the lead. LeadAssignment writes positions 1..4 BY POSITION and reads
-- the key from position 0; the collection reads by name. The conflict check
-- compares the texts without regard to case.
CREATE TABLE LeadAssignments (
    leadassignmntid INTEGER PRIMARY KEY AUTOINCREMENT,    -- pos 0 (spelled so)
    repid           INTEGER NOT NULL DEFAULT 0,           -- pos 1: the rep
    leadevent       TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- pos 2: 'SC' status change, 'DC' stage change
    action          TEXT    NOT NULL DEFAULT '' COLLATE NOCASE, -- pos 3: 'Notify' / 'Re-Assign'
    leadeventid     TEXT    NOT NULL DEFAULT '' COLLATE NOCASE  -- pos 4: status-change code '1'..'4', or a stage name
);

-- ---------------------------------------------------------------------------
-- Appointments and tasks about a lead. All access by name.
CREATE TABLE LeadFollowups (
    leadfollowupid   INTEGER PRIMARY KEY AUTOINCREMENT,
    leadid           INTEGER NOT NULL DEFAULT 0,           -- the lead; 0 for a follow-up without a lead (removed with its lead by a trigger)
    followuptype     TEXT    NOT NULL DEFAULT ' ',         -- subject ('Phone Call', 'Email', ... or typed); never empty
    followupmemo     TEXT    NOT NULL DEFAULT ' ',         -- memo; never empty
    contactname      TEXT    NOT NULL DEFAULT '',          -- name shown in the calendar and task list
    followupdate     TEXT    NOT NULL DEFAULT '1899-12-30 00:00:00', -- start date; month loads select on it
    followuptime     TEXT    NOT NULL DEFAULT ' -',        -- start time text such as '6:15 AM'; ' -' for none
    followupdateend  TEXT    NOT NULL DEFAULT '1899-12-30 00:00:00', -- end date
    followuptimeend  TEXT    NOT NULL DEFAULT ' -',        -- end time text, as followuptime
    istask           INTEGER NOT NULL DEFAULT 0,           -- Yes/No: task (1) or appointment (0)
    completed        INTEGER NOT NULL DEFAULT 0,           -- Yes/No: done
    reminderset      INTEGER NOT NULL DEFAULT 0,           -- Yes/No: a reminder is wanted
    reminderinterval TEXT    NOT NULL DEFAULT ' ',         -- '5 minutes' .. '5 hours'; never empty
    reminderdatetime TEXT    NOT NULL DEFAULT '1899-12-30 00:00:00' -- moment to remind; the zero date when none; stored only
);
CREATE INDEX LeadFollowups_leadid ON LeadFollowups (leadid);
CREATE INDEX LeadFollowups_followupdate ON LeadFollowups (followupdate);

-- ---------------------------------------------------------------------------
-- Stored pieces of message text offered in the prospect e-mail window.
-- Read and written BY POSITION 0..2.
CREATE TABLE EmailTemplate (
    emailtemplateid INTEGER PRIMARY KEY AUTOINCREMENT, -- pos 0
    emailtemplate   TEXT    NOT NULL DEFAULT '',       -- pos 1: text appended to the message body
    templatedesc    TEXT    NOT NULL DEFAULT ''        -- pos 2: description shown in the template list
);

-- ---------------------------------------------------------------------------
-- Finished e-mails (prospect mail, rep updates) waiting for the mail
-- engine. All access by name.
CREATE TABLE OutboundEmailQueue (
    outboundemailid INTEGER PRIMARY KEY AUTOINCREMENT,
    body            TEXT    NOT NULL DEFAULT '',  -- message text as written; may be long
    subject         TEXT    NOT NULL DEFAULT '',
    sendto          TEXT    NOT NULL DEFAULT '',  -- recipient address
    origdate        TEXT    NOT NULL DEFAULT (datetime('now', 'localtime')), -- when queued
    inprogress      INTEGER NOT NULL DEFAULT 0,   -- number, not Yes/No: 1 while a send run has claimed the row
    status          TEXT    NOT NULL DEFAULT ''   -- the reason of the last failed send (<= 255), '' before one
);

-- ---------------------------------------------------------------------------
-- Leads waiting to be mailed to their reps. The mail engine reads it with
-- SELECT * and addresses positions 1, 8, 9, 10, 11 and 12 BY POSITION, so
-- those six must stay exactly where they are; the other nine are by name.
-- The engine's own rule assignment inserts only transid, leadid, repid,
-- recipientsemail and recipienthastw, so every other column needs a default
-- the sender can work with.
CREATE TABLE OutboundLeadQueue (
    outboundleadid  INTEGER PRIMARY KEY AUTOINCREMENT,  -- pos 0
    leadid          INTEGER NOT NULL                    -- pos 1: the lead to mail; rows go with their lead
                    REFERENCES Lead(leadid) ON DELETE CASCADE,
    origdate        TEXT    NOT NULL DEFAULT (datetime('now', 'localtime')), -- pos 2: when queued
    sendtomanager   INTEGER NOT NULL DEFAULT 0,         -- pos 3: Yes/No; always 0, never read
    repid           INTEGER NOT NULL DEFAULT 0,         -- pos 4: the rep the lead goes to
    subtype         INTEGER NOT NULL DEFAULT 1,         -- pos 5: 1 New Lead, 2 Lead Update; rule-assigned rows are new leads
    transid         TEXT    NOT NULL DEFAULT '',        -- pos 6: 32 upper-case hex digits on rule-assigned rows, '' otherwise
    attempts        INTEGER NOT NULL DEFAULT 0,         -- pos 7: send runs that handled the row
    recipientsemail TEXT    NOT NULL DEFAULT '',        -- pos 8: rep's address; trimmed before use
    inprogress      INTEGER NOT NULL DEFAULT 0,         -- pos 9: number, not Yes/No: 1 while a send run has claimed the row
    recipienthastw  INTEGER NOT NULL DEFAULT 0,         -- pos 10: Yes/No: the rep runs the program (machine-readable layout)
    lastsubmission  TEXT    NOT NULL DEFAULT (datetime('now', 'localtime')), -- pos 11: last handed to the mail engine
    reqrecpt        INTEGER NOT NULL DEFAULT 0,         -- pos 12: Yes/No: receipt requested
    status          TEXT    NOT NULL DEFAULT '',        -- pos 13: 'Sending' or the last error text, at most 255 characters
    receipt         INTEGER NOT NULL DEFAULT 0          -- pos 14: Yes/No
);
-- Per lead: delete or annotate its rows after each send, list the outbox.
CREATE INDEX OutboundLeadQueue_leadid ON OutboundLeadQueue (leadid);

-- ---------------------------------------------------------------------------
-- Campaign rules only take effect on maps whose campaign is '-- Custom --',
-- and nothing else creates that row. Marked as a system row so the campaign
-- editor cannot rename or delete it; every other list still shows it.
INSERT INTO LeadCampaign (leadcode, regioncode, leadsource, costofcampaign,
                          dateofcampaignstart, dateofcampaignend, is_systemtype)
VALUES ('-- Custom --', ' -Unknown-', '', 0,
        '1902-01-01 00:00:00', '1902-01-01 00:00:00', 1);

-- The campaign of leads that came with none.
INSERT INTO LeadCampaign (leadcode, regioncode, leadsource, costofcampaign,
                          dateofcampaignstart, dateofcampaignend, is_systemtype)
VALUES ('-Unknown-', ' -Unknown-', '', 0,
        '1902-01-01 00:00:00', '1902-01-01 00:00:00', 1);

-- Starting texts for the prospect e-mail window.
INSERT INTO EmailTemplate (emailtemplate, templatedesc) VALUES
 ('Thank you for your inquiry. A member of our sales team will contact you shortly.', 'Thank you for your inquiry'),
 ('I tried to reach you by phone today. Please let me know when it suits you to talk.', 'Tried to reach you');

-- Tables of the mail engine and lead intake: mail log, staging tables,
-- text-import register and receipt queue.

-- Mail log: one row per step the mail engine reports; the program shows it
-- newest first and empties it at every exit. The key only orders rows that
-- share a time stamp.
CREATE TABLE maillog (
    maillogid   INTEGER PRIMARY KEY AUTOINCREMENT,
    actiondate  TEXT    NOT NULL DEFAULT (datetime('now', 'localtime')),
    action      TEXT    NOT NULL DEFAULT '',
    iserr       INTEGER NOT NULL DEFAULT 0
);

-- Messages of the mailbox a receive has met and must not read again: one whose content
-- is stored (state 0; it only waits to leave the mailbox) and one over the size limit
-- (state 1; it stays, unread). A handled message's row is written in the transaction that
-- stores what it carried, so a receive cut off at any moment neither loses a message nor
-- stores one twice. Rows of messages the mailbox no longer lists are dropped.
CREATE TABLE HandledMessage (
    handledmessageid INTEGER PRIMARY KEY AUTOINCREMENT,
    account    TEXT    NOT NULL DEFAULT '',  -- protocol, user and server of the mailbox
    folder     TEXT    NOT NULL DEFAULT '',  -- IMAP folder path; empty for POP3
    messageid  TEXT    NOT NULL DEFAULT '',  -- POP3 UIDL; IMAP UIDVALIDITY:UID
    state      INTEGER NOT NULL DEFAULT 0,
    handledon  TEXT    NOT NULL DEFAULT (datetime('now', 'localtime')),
    UNIQUE (account, folder, messageid)
);

-- Staged leads waiting for the merge into Lead. Columns 0 to 39 are Lead's,
-- name for name and in Lead's order, with Lead's types, NOT NULL and
-- defaults (the parsers write some columns by position, and the merge copies
-- rows with INSERT ... SELECT, so whatever Lead refuses must not be possible
-- here); the merge's own flags `marked` and `setaside` follow. Change both tables together.
-- fname and the other contact texts stay nullable without defaults: the name
-- split needs to tell "no label gave a first name" (Null) from one written empty.
CREATE TABLE LEADTemp (
    leadid       INTEGER PRIMARY KEY AUTOINCREMENT,                        --  0 by position (read back after the store)
    fname        TEXT COLLATE NOCASE,                                      --  1 by position in the merge
    lname        TEXT COLLATE NOCASE,                                      --  2 by position in the merge
    mi           TEXT COLLATE NOCASE,                                      --  3
    dob          TEXT NOT NULL DEFAULT '1899-12-30 00:00:00',              --  4
    social       TEXT COLLATE NOCASE,                                      --  5
    address1     TEXT COLLATE NOCASE,                                      --  6 by position in the merge
    address2     TEXT COLLATE NOCASE,                                      --  7
    city         TEXT COLLATE NOCASE,                                      --  8
    state        TEXT COLLATE NOCASE,                                      --  9
    zip          TEXT COLLATE NOCASE,                                      -- 10
    hphone       TEXT COLLATE NOCASE,                                      -- 11
    wphone       TEXT COLLATE NOCASE,                                      -- 12
    fax          TEXT COLLATE NOCASE,                                      -- 13
    cell         TEXT COLLATE NOCASE,                                      -- 14
    email        TEXT COLLATE NOCASE,                                      -- 15 by position in the merge
    ownercode    TEXT NOT NULL DEFAULT ' ' COLLATE NOCASE,                 -- 16
    leadtype     INTEGER NOT NULL DEFAULT 1,                               -- 17 by position (always 1)
    datein       TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),     -- 18
    statusid     TEXT NOT NULL DEFAULT '- New -' COLLATE NOCASE,           -- 19
    regioncode   TEXT NOT NULL DEFAULT ' -Unknown-' COLLATE NOCASE,        -- 20 by position (text files)
    leadcode     TEXT NOT NULL DEFAULT '-Unknown-' COLLATE NOCASE,         -- 21 by position
    county       TEXT COLLATE NOCASE,                                      -- 22
    country      TEXT COLLATE NOCASE,                                      -- 23
    repid        INTEGER NOT NULL DEFAULT 0,                               -- 24 by position (the system rep)
    reserved2    TEXT DEFAULT 'Unknown' COLLATE NOCASE,                    -- 25 origin
    hasnotes     INTEGER NOT NULL DEFAULT 0,                               -- 26
    hasfollowups INTEGER NOT NULL DEFAULT 0,                               -- 27
    readlead     INTEGER NOT NULL DEFAULT 0,                               -- 28
    deleted      INTEGER NOT NULL DEFAULT 0,                               -- 29 also the merge's "remove this row" flag
    substate     INTEGER NOT NULL DEFAULT 0,                               -- 30
    datesold     TEXT DEFAULT '1899-12-30 00:00:00',                       -- 31 by position (1901-01-01 00:00:00)
    issystem     INTEGER NOT NULL DEFAULT 0,                               -- 32
    dateassigned TEXT,                                                     -- 33 never staged; copied as Null
    soldprice    INTEGER NOT NULL DEFAULT 0,                               -- 34 currency, ten-thousandths
    issold       INTEGER NOT NULL DEFAULT 0,                               -- 35
    trackingid   TEXT NOT NULL DEFAULT (upper(hex(randomblob(16)))) COLLATE NOCASE, -- 36
    owneremail   TEXT COLLATE NOCASE,                                      -- 37
    currstate    TEXT NOT NULL DEFAULT '' COLLATE NOCASE,                  -- 38 by position (" -Unknown-")
    notifyonly   INTEGER NOT NULL DEFAULT 0,                               -- 39
    marked       INTEGER NOT NULL DEFAULT 0,                               -- 40 present when the current merge began
    setaside     INTEGER NOT NULL DEFAULT 0                                -- 41 failed in a merge; left for support, not merged again
);

-- Custom values of staged leads. They leave with their staged lead, and with
-- their custom field, so the merge never copies a value of a removed field.
CREATE TABLE customdatatemp (
    customdataid  INTEGER PRIMARY KEY AUTOINCREMENT,                   -- 0 by position
    customdata    TEXT    NOT NULL DEFAULT ' ' COLLATE NOCASE,         -- 1 by position (at most 254 characters)
    leadcustomid  INTEGER NOT NULL
                  REFERENCES LeadCustomColumns (leadcustomid) ON DELETE CASCADE, -- 2 by position
    leadid        INTEGER NOT NULL
                  REFERENCES LEADTemp (leadid) ON DELETE CASCADE
);
CREATE INDEX customdatatemp_leadid ON customdatatemp (leadid);
CREATE INDEX customdatatemp_leadcustomid ON customdatatemp (leadcustomid);

-- Every file the folder monitor has taken, by full path, so no file is taken
-- twice. Only ever added to. Paths compare exactly: on Linux two names that
-- differ by letter case are two files.
CREATE TABLE TextImportFiles (
    filename  TEXT NOT NULL PRIMARY KEY
);

-- Receipts waiting to be sent; a row is removed as soon as it is read.
CREATE TABLE OutboundRecptQueue (
    outboundrecptid  INTEGER PRIMARY KEY AUTOINCREMENT,
    transid          TEXT    NOT NULL DEFAULT '' COLLATE NOCASE,
    sendto           TEXT    NOT NULL DEFAULT '',
    inprogress       INTEGER NOT NULL DEFAULT 0,
    status           TEXT    NOT NULL DEFAULT ''    -- the reason of the last failed send (<= 255), '' before one
);

-- ---------------------------------------------------------------------------
-- Reasons a user can give when marking a lead for deletion; read only.
-- The first column is the reason text.
CREATE TABLE deletioncodes (
    deletioncode TEXT NOT NULL COLLATE NOCASE PRIMARY KEY
);
INSERT INTO deletioncodes (deletioncode) VALUES
 ('Duplicate lead'), ('Bad contact information'), ('Not interested'), ('Test or spam'), ('Other');

-- ---------------------------------------------------------------------------
-- Leads and configuration carry statuses, stages, region codes and campaign codes
-- as text. A rename carries every row that holds the old text, so no lead drops
-- out of the lists that join on it.
CREATE TRIGGER Status_rename AFTER UPDATE OF statusdescription ON Status
WHEN old.statusdescription IS NOT new.statusdescription COLLATE BINARY
BEGIN
    UPDATE Lead SET statusid = new.statusdescription WHERE statusid = old.statusdescription;
END;

CREATE TRIGGER state_rename AFTER UPDATE OF statename ON state
WHEN old.statename IS NOT new.statename COLLATE BINARY
BEGIN
    UPDATE Lead SET currstate = new.statename WHERE currstate = old.statename;
END;

CREATE TRIGGER RegionCode_rename AFTER UPDATE OF regioncode ON RegionCode
WHEN old.regioncode IS NOT new.regioncode COLLATE BINARY
BEGIN
    UPDATE Lead SET regioncode = new.regioncode WHERE regioncode = old.regioncode;
    -- The campaigns' foreign key sees a change of letter case as no change.
    UPDATE LeadCampaign SET regioncode = new.regioncode WHERE regioncode = old.regioncode;
END;

-- A region code stays while leads carry it (campaigns are held by their foreign key), so
-- no lead is left with a code the lists and editors no longer know.
CREATE TRIGGER RegionCode_in_use BEFORE DELETE ON RegionCode
WHEN EXISTS (SELECT 1 FROM Lead WHERE regioncode = old.regioncode)
BEGIN
    SELECT RAISE(ABORT, 'There are leads using this region code.');
END;

CREATE TRIGGER LeadCampaign_rename AFTER UPDATE OF leadcode ON LeadCampaign
WHEN old.leadcode IS NOT new.leadcode COLLATE BINARY
BEGIN
    UPDATE Lead SET leadcode = new.leadcode WHERE leadcode = old.leadcode;
    UPDATE ImportMap SET leadcode = new.leadcode WHERE leadcode = old.leadcode;
    UPDATE leadimportrules SET leadcode = new.leadcode WHERE leadcode = old.leadcode;
END;

-- Follow-ups go with their lead (a follow-up without a lead holds 0).
CREATE TRIGGER Lead_delete_followups AFTER DELETE ON Lead
BEGIN
    DELETE FROM LeadFollowups WHERE leadid = old.leadid;
END;

-- Leads handed over to the accounting side when converted: what its import
-- procedure received, one row per conversion; that side reads and clears it.
CREATE TABLE tw_import (
    importid   INTEGER PRIMARY KEY AUTOINCREMENT,
    company    TEXT    NOT NULL DEFAULT '',
    phone      TEXT    NOT NULL DEFAULT '',
    fax        TEXT    NOT NULL DEFAULT '',
    contact    TEXT    NOT NULL DEFAULT '',
    email      TEXT    NOT NULL DEFAULT '',
    userid     INTEGER NOT NULL DEFAULT 0,
    importdate TEXT    NOT NULL DEFAULT (datetime('now', 'localtime'))
);

-- The schema version of a database made from this file alone: the version of the newest
-- upgrade step in common/base/schemaupgrade.cpp (a test holds the two together). It stays the
-- last statement, so a database made from the file never passes for version 1.
PRAGMA user_version = 10;
