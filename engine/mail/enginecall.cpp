#include "enginecall.h"

#include "enginelog.h"

namespace {
// Per thread, like the engine's connection: each thread's objects share one engine.
thread_local QString t_running;
} // namespace

EngineCall::EngineCall(const QString &operation)
{
    if (!t_running.isEmpty()) {
        Engine::LogMail(QStringLiteral("%1 was refused: %2 is still running.").arg(operation, t_running), true);
        return;
    }
    t_running = operation;
    m_admitted = true;
}

EngineCall::~EngineCall()
{
    if (m_admitted)
        t_running.clear();
}

bool EngineCall::IsBusy()
{
    return !t_running.isEmpty();
}
