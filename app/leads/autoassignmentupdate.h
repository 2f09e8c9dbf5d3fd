#pragma once
// Runs the automatic assignment again over every lead the system rep still holds, one lead
// after another, without a transaction: the first lead whose assignment fails stops the
// run, and the leads before it keep their rep. It never yields to an event loop itself:
// Update Auto Assignments and the re-assignment window run it as a job, telling progress
// and asking for a stop in the progress function.

#include "leadcommands.h"

#include <functional>

class AutoAssignmentUpdate
{
public:
    // Told before each lead (position from 1, of total); returning false stops the run
    // before that lead.
    using Progress = std::function<bool(int position, int total)>;

    struct Result
    {
        int total = 0;          // leads the system rep held when the run began
        int handled = 0;        // leads handed to the assignment
        bool stopped = false;   // the progress function stopped the run
    };

    // Raises the failing lead's error unchanged. With `sending`, each assignment also queues
    // its lead for the rep it gave it to, and what it did is added there (kept however the
    // run ends).
    static Result Run(const Progress &progress = {}, LeadCommands::ForwardResult *sending = nullptr);
};
