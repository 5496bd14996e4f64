/*
 * Counts failures and prints each one to standard output when it happens. A failed expectation
 * does not stop the run, and the caller chooses the exit status from the final count.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <iostream>

// Collects failures so that one run reports everything a host would notice.
struct Check
{
    int failures = 0;

    bool expect (bool condition, const juce::String& what)
    {
        if (!condition)
        {
            ++failures;
            std::cout << "FAIL: " << what << std::endl;
        }
        // Returns the condition, so a caller can write if (!check.expect (...)) return; to skip
        // checks that depend on it.
        return condition;
    }

    template <typename A, typename B>
    bool equal (const A& actual, const B& expected, const juce::String& what)
    {
        if (actual == expected)
            return true;
        ++failures;
        std::cout << "FAIL: " << what << ": got \"" << actual << "\", expected \"" << expected << "\"" << std::endl;
        return false;
    }

    void section (const juce::String& name) { std::cout << "-- " << name << std::endl; }
};
