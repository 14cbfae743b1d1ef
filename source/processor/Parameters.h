#pragma once

// The 54 parameters in host order, as data. createParameterLayout builds them from this
// table; the editor and the tests read IDs, ranges and defaults from it too.
namespace Parameters
{
enum class Kind { floating, boolean, choice };

struct Spec
{
    const char* id;
    const char* name;
    Kind kind;
    float min, max, defaultValue;
    float centre;                 // floats: value at the middle of the travel (1 = linear)
    const char* const* choices;   // choice texts (choice parameters only)
    int numChoices;
};

extern const char* const erPatternChoices[4];
extern const char* const modTargetChoices[5];
extern const char* const spaceTypeChoices[5];

constexpr int count = 54;
extern const Spec table[count];

// The row of an ID, or nullptr.
const Spec* find (const char* id);
} // namespace Parameters
