#pragma once

// What the undo history should hold after a sequence of the user's actions: each action that
// changes a value is one transaction; undo and redo move through them one by one; an A/B
// switch or a state load starts the history afresh. Tests feed it each action with the values
// before and after it, and hold the processor's history against it.
#include <gtest/gtest.h>

#include "support/ParameterSetting.h"

#include <vector>

namespace testsupport
{
class UndoHistoryModel
{
public:
    using Values = std::vector<float>;

    // What an action does to the history.
    enum class Kind { edit, undo, redo, abSwitch, copy, save, load };

    explicit UndoHistoryModel (const Values& start) : history { start }, slots { start, start } {}

    // Takes one action into the model; fails when the values after it are not those the
    // history says they must be.
    testing::AssertionResult apply (Kind kind, const Values& before, const Values& after)
    {
        switch (kind)
        {
            case Kind::edit:
                if (after != before)
                {
                    history.resize (position + 1);
                    history.push_back (after);
                    ++position;
                }
                return testing::AssertionSuccess();
            case Kind::undo:
                if (position > 0)
                    --position;

                return sameValues (after, history[position]);
            case Kind::redo:
                if (position + 1 < history.size())
                    ++position;

                return sameValues (after, history[position]);
            case Kind::abSwitch:
                slots[live] = before;
                live = 1 - live;
                startAfresh (after);
                return sameValues (after, slots[live]);
            case Kind::copy:
                slots[1 - live] = before;
                return sameValues (after, before);
            case Kind::save:
                savedValues = before;
                return sameValues (after, before);
            case Kind::load:
                startAfresh (after);
                return sameValues (after, savedValues);
        }

        return testing::AssertionFailure() << "unknown action";
    }

    // Transactions there must be to undo and to redo.
    int undos() const { return (int) position; }
    int redos() const { return (int) (history.size() - 1 - position); }

private:
    void startAfresh (const Values& values)
    {
        history.assign (1, values);
        position = 0;
    }

    std::vector<Values> history; // the values after each transaction; the first: where the history began
    size_t position = 0;         // where in it the values are now
    Values slots[2];             // A and B
    int live = 0;                // the slot that is live
    Values savedValues;          // the values of the last state saved
};
} // namespace testsupport
