#pragma once
// Keeps the engine's operations from running inside one another. A mail walk lets the
// caller's windows take input, and a window event may call the engine again before the
// first call returned; that second call is refused rather than interleaved with the first.

#include <QString>

class EngineCall
{
public:
    // Claims the calling thread's engine for the named operation, or, when an operation is
    // already running there, writes a mail-log row saying this one was refused.
    explicit EngineCall(const QString &operation);
    ~EngineCall();
    EngineCall(const EngineCall &) = delete;
    EngineCall &operator=(const EngineCall &) = delete;

    // True when this call may go ahead.
    bool admitted() const { return m_admitted; }

    static bool IsBusy();

private:
    bool m_admitted = false;
};
