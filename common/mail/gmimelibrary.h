#pragma once
// GMime must be set up once per process before any parser or message is made; every
// entry point of the mail layer that touches GMime calls EnsureInitialized first.

class GMimeLibrary
{
public:
    // Safe to call from any thread, any number of times.
    static void EnsureInitialized();
};
