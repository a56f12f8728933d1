#pragma once

#include <exception>
#include <functional>
#include <string>

// The message of what the call throws; empty when it returns.
inline std::string errorText (const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}
