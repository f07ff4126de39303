#pragma once

#include "calc/errors.h"

// The silent error: it ends the handling of the current message or event like any other error,
// but the error display never shows it.
class EAbort : public calc::Exception
{
public:
    EAbort() : calc::Exception("Operation aborted") { }
};
