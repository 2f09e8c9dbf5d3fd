#pragma once
// Moves the web leads the parsers staged into the lead table: a staged lead without a
// name, or one that is already a lead (by name and address, or by e-mail), is dropped; every
// other one becomes a lead with all its staged values and custom values, and is assigned.

namespace StagingMerge {

// Works through the staged leads present when it starts. Each lead (its duplicate test,
// copy, assignment and removal from staging) is whole or undone; a lead that fails is set
// aside (it stays staged, is named in the mail log once and is not merged again) and the
// others are merged. Other failures end the call and are raised (TwError); the leads
// after them stay staged for the next call.
void CleanandMove();

} // namespace StagingMerge
