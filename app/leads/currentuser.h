#pragma once
// The signed-in user, built in memory at start-up and held for the whole run; the lead
// lists read his role and rep id at every call.

class Rep;

Rep &CurrentUser();
