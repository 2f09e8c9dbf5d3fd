/*
 * Gives the program one object whose operations check admission, hand the work to the engine's
 * modules and turn failures into log lines. Operations that do mail or lead work open an
 * EngineCall under their own name with the object's quit flag, and return false or an empty result
 * when it is not admitted. The four outbound senders share sendQueue, which differs only in the
 * operation's name and the function it is given. Quit sets a flag of this object, while the stop,
 * progress and connection settings are passed on to state kept outside it.
 */
#include "mailutil.h"
#include "templeads.h"

#include "enginecall.h"
#include "engineconnection.h"
#include "enginelog.h"
#include "enginesettings.h"
#include "installationmessages.h"
#include "mailclientfactory.h"
#include "outboundsenders.h"
#include "recordstore.h"
#include "stagingmerge.h"
#include "systemhelpers.h"
#include "twerror.h"

#include <QDateTime>

namespace {
// A send run as the library's callers see it: true when every claimed message went; a
// failure that ends the run goes to the mail log under the operation's name.
bool sendQueue(const QString &operation, bool (*send)(IMail &), const std::atomic<bool> *quit)
{
    // The call object lives until the function returns, so creating the client, sending and
    // logging a failure all happen inside the one admitted operation.
    EngineCall call(operation, quit);
    if (!call.admitted())
        return false;
    try {
        const std::unique_ptr<IMail> client = Engine::CreateMailClient();
        // Without an account nothing could go, so nothing is claimed either.
        if (!client)
            throw TwError(91, operation, QStringLiteral("Object variable not set: no mail account is set up."));
        // The sender gets only a reference. The client is destroyed when this function returns, so
        // a sender must not keep it.
        return send(*client);
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error in %1 function: ").arg(operation) + e.description(), true);
    } catch (const std::exception &e) {
        Engine::LogMail(QStringLiteral("Error in %1 function: ").arg(operation) + QString::fromLocal8Bit(e.what()), true);
    }
    // Reached only after a failure was logged. False can thus mean a refused call, a logged
    // failure or the sender's own false, and the caller can't tell them apart from the result.
    return false;
}
} // namespace

MailUtil::MailUtil()
{
    // A new engine starts unstopped, whatever an engine before it was told.
    EngineStop::Set(false);
}
MailUtil::~MailUtil() = default;

void MailUtil::SetServerString(const QString &conn)
{
    EngineConnection::SetServerString(conn);
}

bool MailUtil::Run()
{
    EngineCall call(QStringLiteral("Run"), &m_quit);
    if (!call.admitted())
        return false;
    // The connection is tested before the settings are read, so an offline machine gets false
    // without GetMailType being called.
    if (!IsInternetConnected())
        return false;
    return Engine::GetMailType() != 0;
}

bool MailUtil::FindLeads()
{
    EngineCall call(QStringLiteral("FindLeads"), &m_quit);
    if (!call.admitted())
        return false;
    try {
        const std::unique_ptr<IMail> client = Engine::CreateMailClient();
        // Thrown inside the try, so a missing account ends in the handler below as a log line and
        // a false result instead of reaching the caller.
        if (!client)
            throw TwError(TwErr::ObjectNotSet, QStringLiteral("FindLeads"),
                          QStringLiteral("Object variable not set: no mail account is set up."));
        return client->GetLeads();
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error in FindLeads function: ") + e.description(), true);
    } catch (const std::exception &e) {
        Engine::LogMail(QStringLiteral("Error in FindLeads function: ") + QString::fromLocal8Bit(e.what()), true);
    }
    return false;
}

QVariant MailUtil::Quit()
{
    // Nothing in this class sets the flag back, so operations started later on this object also
    // pass a set flag to their EngineCall.
    m_quit = true;
    return {};
}

void MailUtil::Stop(bool stop)
{
    // Unlike Quit this can be taken back, by passing false; constructing a MailUtil does the same.
    EngineStop::Set(stop);
}

void MailUtil::SetProgress(std::function<void(int done, int total)> progress)
{
    EngineProgress::Set(std::move(progress));
}

QStringList MailUtil::Failures() const
{
    return Engine::Failures();
}

void MailUtil::Apptype(int value)
{
    m_appType = value;
}

QVariant MailUtil::AddLeadHistory(qint64 leadId, const QString &textNotes)
{
    EngineCall call(QStringLiteral("AddLeadHistory"), &m_quit);
    if (!call.admitted())
        return {};
    try {
        Engine::TempLeads().AddLeadHistory(leadId, textNotes);
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error in Add History function: ") + e.description(), true);
    }
    // The result is empty whether the note was added or the attempt was logged as failed, so it
    // tells the caller nothing about success.
    return {};
}

QString MailUtil::GetNoteTXT(qint64 noteId, const QString &leadTrackingId)
{
    EngineCall call(QStringLiteral("GetNoteTXT"), &m_quit);
    if (!call.admitted())
        return {};
    // Admission is settled here and the text is built in noteText, because code already inside an
    // operation would be refused if it opened a second one.
    return noteText(noteId, leadTrackingId);
}

QString MailUtil::noteText(qint64 noteId, const QString &leadTrackingId)
{
    return InstallationMessages::NoteText(noteId, leadTrackingId);
}

QString MailUtil::GetLeadTXT(qint64 leadId, bool hasTW)
{
    EngineCall call(QStringLiteral("GetLeadTXT"), &m_quit);
    if (!call.admitted())
        return {};
    return leadText(leadId, hasTW);
}

QString MailUtil::leadText(qint64 leadId, bool hasTW)
{
    try {
        return InstallationMessages::LeadText(leadId, hasTW);
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error in Convert lead to Text function: ") + e.description(), true);
    }
    // A failure gives the same empty text as a lead that does not exist; only the mail log shows
    // the difference.
    return {};
}

QVariant MailUtil::CleanandMove()
{
    EngineCall call(QStringLiteral("CleanandMove"), &m_quit);
    if (!call.admitted())
        return {};
    try {
        // A lead that fails by itself is set aside within the merge and does not come out here;
        // the handlers below see the failures that ended the whole call.
        StagingMerge::CleanandMove();
    } catch (const TwError &e) {
        Engine::LogMail(QStringLiteral("Error in CleanandMove: ") + e.description(), true);
    } catch (const std::exception &e) {
        Engine::LogMail(QStringLiteral("Error in CleanandMove: ") + QString::fromLocal8Bit(e.what()), true);
    }
    return {};
}

bool MailUtil::SendOutboundLeads()
{
    return sendQueue(QStringLiteral("SendOutboundLeads"), OutboundSenders::SendLeads, &m_quit);
}

bool MailUtil::SendOutboundNotes()
{
    return sendQueue(QStringLiteral("SendOutboundNotes"), OutboundSenders::SendNotes, &m_quit);
}

bool MailUtil::SendOutboundMail()
{
    return sendQueue(QStringLiteral("SendOutboundMail"), OutboundSenders::SendMail, &m_quit);
}

bool MailUtil::SendOutboundReceipts()
{
    return sendQueue(QStringLiteral("SendOutboundReceipts"), OutboundSenders::SendReceipts, &m_quit);
}

void MailUtil::ProcessReceipt(const QString &subject)
{
    EngineCall call(QStringLiteral("ProcessReceipt"), &m_quit);
    if (call.admitted())
        OutboundSenders::ProcessReceipt(subject);
}
