#pragma once
// Moves the web leads the parsers staged into the lead table: a staged lead without a
// name, or one that is already a lead (by name and address, or by e-mail), is dropped; every
// other one becomes a lead with all its staged values and custom values, and is assigned.

namespace StagingMerge {

// Works through the staged leads present when it starts. Each lead (its duplicate test,
// copy, assignment and removal from staging) is whole or undone, so a failure leaves that
// lead staged and the ones before it merged. A failure ends the call and is raised
// (TwError); the leads after it stay staged for the next call.
void CleanandMove();

} // namespace StagingMerge
