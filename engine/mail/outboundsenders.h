#pragma once
// Empties the four outbound queues through the settings' mail client: each run claims the
// waiting rows, builds one message per row and settles every row by its own key, so a
// refused recipient or a failed note keeps exactly its own row, and nothing goes twice.

#include <QString>

class IMail;

namespace OutboundSenders {

// Each returns true when every row it claimed went out (an empty queue included). A row
// that was not sent stays queued with the reason in its status where the table has one;
// rows whose lead or note is gone leave the queue with a mail-log row. The mail client is
// made by the caller; failures reading a queue are logged and end the run with false;
// other database failures are raised (TwError).
bool SendLeads(IMail &client);
bool SendNotes(IMail &client);
bool SendMail(IMail &client);
bool SendReceipts(IMail &client);

// A returned receipt ("TWRCPT|" and a transaction id): the lead queued under that id gets a
// history note and its rows leave the queue. Failures after the subject was read are
// logged and passed over.
void ProcessReceipt(const QString &subject);

} // namespace OutboundSenders
