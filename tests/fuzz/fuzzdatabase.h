#pragma once
// The database of the fuzz targets that read through the engine: made once per process in
// a temporary folder, with this installation's settings, a web-lead map whose labels feed
// lead columns and a custom field, and one shared lead a peer may update.

#include <functional>

namespace FuzzDatabase {

// The map's id; the database exists and is the engine's connection after the first call.
long Ensure();

// Runs fn inside a transaction that is rolled back, so the database stays as made however
// many inputs run; a failure raised by fn is the reader's own refusal and ends the input.
void RunRolledBack(const std::function<void()> &fn);

} // namespace FuzzDatabase
