/*
 * Decides whether marked content is drawn, from group states that Read loads and the viewer may
 * switch later. FGroups holds the state by key and FOrder the same keys in file order. IsVisible
 * hands a membership dictionary to EvaluateMembership, which follows a visibility expression or
 * else applies a policy to the listed groups; any other dictionary is looked up directly as a
 * group. The public methods take FLock, and the evaluating helpers count on it being held.
 */
#include "PDFOptionalContent.h"

#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/base/PDFUtils.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

#include <algorithm>

namespace quillan {

namespace {

// Visibility expressions nest; deeper ones are taken as damage.
constexpr int MaxExpressionDepth = 32;

// The value as written (a reference stays one), or none.
TPDFBase* Stored(const TPDFDictionary& dictionary, std::string_view key)
{
    TPDFBase* value = nullptr;
    return dictionary.TryGetObject(key, value) ? value : nullptr;
}

// The dictionary's value for the key as a list: an array's elements, or the value alone.
std::vector<TPDFBase*> Elements(const TPDFDictionary& dictionary, std::string_view key)
{
    std::vector<TPDFBase*> elements;
    TPDFBase* value = Stored(dictionary, key);
    if (!value)
        return elements;
    // A reference to the array itself is followed, but its elements are returned unresolved,
    // because KeyOf needs the object number a reference carries.
    if (TPDFBase* resolved = dictionary.ResolveValue(value); resolved && resolved->GetObjectType() == otArray) {
        const auto* array = static_cast<const TPDFArray*>(resolved);
        for (int i = 0; i < array->Count(); ++i)
            elements.push_back(array->Elements(i));
        return elements;
    }
    elements.push_back(value);
    return elements;
}

std::string NameOf(const TPDFDictionary& dictionary, std::string_view key)
{
    const TPDFBase* value = dictionary.GetObject(key);
    return value && value->GetObjectType() == otName ? static_cast<const TPDFName*>(value)->FValue : std::string();
}

} // namespace

TPDFOptionalContent::TKey TPDFOptionalContent::KeyOf(const TPDFBase* group)
{
    if (group->FNumber != PDFInvalidValue && group->FNumber > 0)
        return static_cast<uint32_t>(group->FNumber);
    // Object numbers fit in 32 bits, so the top bit keeps an address from matching one: group 12
    // has key 12, a direct group has its address with bit 63 set.
    return reinterpret_cast<uintptr_t>(group) | (uint64_t(1) << 63);
}

void TPDFOptionalContent::Read(TPDFReaderDictionary* properties)
{
    std::lock_guard lock(FLock);
    // Cleared before the null check, so a document without properties has no groups and all its
    // content shows.
    FOrder.clear();
    FGroups.clear();
    if (!properties)
        return;
    // A damaged configuration shows what it has read so far.
    PDFAbsorbError("optional content", [&] {
        for (TPDFBase* element : Elements(*properties, "OCGs")) {
            const TPDFBase* resolved = properties->ResolveValue(element);
            if (!resolved || resolved->GetObjectType() != otDictionary)
                continue;
            const TKey key = KeyOf(element);
            // A group listed twice keeps its first place and name. Skipping it also keeps FOrder
            // free of repeats, so each position in GetGroups stands for a different group.
            if (FGroups.count(key))
                continue;
            // Guarded on its own: a damaged name gives a group with an empty name instead of
            // ending the loop over the groups.
            std::string name = PDFAbsorbError(
                "optional content", [&] { return static_cast<const TPDFReaderDictionary*>(resolved)->GetTextString("Name"); },
                std::string());
            FOrder.push_back(key);
            FGroups[key] = TGroup{std::move(name), true};
        }
        const TPDFReaderDictionary* configuration = properties->GetDictionary("D");
        if (!configuration)
            return;
        if (NameOf(*configuration, "BaseState") == "OFF") {
            for (auto& [key, group] : FGroups)
                group.Visible = false;
        }
        // The order matters: OFF is applied last, so a group in both lists ends hidden. With
        // BaseState OFF and only group 5 under ON, group 5 alone is visible.
        for (const auto& [list, visible] : {std::pair{"ON", true}, std::pair{"OFF", false}}) {
            for (TPDFBase* element : Elements(*configuration, list)) {
                auto found = FGroups.find(KeyOf(element));
                if (found != FGroups.end())
                    found->second.Visible = visible;
            }
        }
    });
}

bool TPDFOptionalContent::IsVisible(const TPDFBase* marking) const
{
    if (!marking || marking->GetObjectType() != otDictionary)
        return true;
    const auto& dictionary = static_cast<const TPDFDictionary&>(*marking);
    // The mutex is not recursive, so nothing called below may lock it again.
    std::lock_guard lock(FLock);
    // Content whose visibility cannot be read is shown.
    return PDFAbsorbError("optional content", [&] {
        if (NameOf(dictionary, "Type") == "OCMD")
            return EvaluateMembership(dictionary);
        return IsGroupVisible(marking);
    }, true);
}

bool TPDFOptionalContent::IsGroupVisible(const TPDFBase* group) const
{
    // Groups the document does not list are shown.
    auto found = FGroups.find(KeyOf(group));
    return found == FGroups.end() || found->second.Visible;
}

// An expression under VE takes precedence; OCGs and P are read only without one.
bool TPDFOptionalContent::EvaluateMembership(const TPDFDictionary& membership) const
{
    if (TPDFBase* expression = Stored(membership, "VE"))
        return EvaluateExpression(expression, membership, 0);
    std::vector<bool> states;
    for (TPDFBase* element : Elements(membership, "OCGs")) {
        const TPDFBase* group = membership.ResolveValue(element);
        // The lookup takes the element and not the resolved group, to form the key the same way
        // Read did.
        if (group && group->GetObjectType() == otDictionary)
            states.push_back(IsGroupVisible(element));
    }
    // No groups at all: the dictionary has no effect.
    if (states.empty())
        return true;
    const auto on = [](bool state) { return state; };
    const auto off = [](bool state) { return !state; };
    // With one group on and one off, AllOn and AllOff give false and AnyOff gives true. A missing
    // or unknown policy falls through to the last line, where one visible group is enough.
    const std::string policy = NameOf(membership, "P");
    if (policy == "AllOn")
        return std::all_of(states.begin(), states.end(), on);
    if (policy == "AnyOff")
        return std::any_of(states.begin(), states.end(), off);
    if (policy == "AllOff")
        return std::all_of(states.begin(), states.end(), off);
    return std::any_of(states.begin(), states.end(), on);
}

// Works recursively: a dictionary is a group and gives its state, an array is an operator followed
// by its operands. References are resolved through the owner, the membership dictionary the
// expression came from. The exception for excessive depth leaves all levels at once, so an
// enclosing Not cannot turn the fallback of showing the content into hiding it.
bool TPDFOptionalContent::EvaluateExpression(const TPDFBase* expression, const TPDFDictionary& owner, int depth) const
{
    // Too deep to be meant: the whole expression is taken as damaged, and damage shows.
    if (depth > MaxExpressionDepth)
        throw EPDFException("The visibility expression is nested too deeply.");
    const TPDFBase* resolved = owner.ResolveValue(const_cast<TPDFBase*>(expression));
    if (!resolved)
        return true;
    if (resolved->GetObjectType() == otDictionary)
        return IsGroupVisible(expression);
    if (resolved->GetObjectType() != otArray)
        return true;
    const auto& array = static_cast<const TPDFArray&>(*resolved);
    // An operator without operands decides nothing, so it counts as visible.
    if (array.Count() < 2)
        return true;
    const TPDFBase* operation = owner.ResolveValue(array.Elements(0));
    const std::string name =
        operation && operation->GetObjectType() == otName ? static_cast<const TPDFName*>(operation)->FValue : std::string();
    if (name == "Not")
        return !EvaluateExpression(array.Elements(1), owner, depth + 1);
    if (name != "And" && name != "Or")
        return true;
    // One loop serves both operators by stopping at the first operand that settles the result. And
    // over on, off, on returns false at the second operand; Or over the same list returns true at
    // the first.
    const bool all = name == "And";
    for (int i = 1; i < array.Count(); ++i) {
        if (EvaluateExpression(array.Elements(i), owner, depth + 1) != all)
            return !all;
    }
    return all;
}

std::vector<TPDFOptionalContent::TGroup> TPDFOptionalContent::GetGroups() const
{
    // The caller gets copies, which stay usable after the lock is released but do not follow later
    // switches.
    std::lock_guard lock(FLock);
    std::vector<TGroup> groups;
    for (TKey key : FOrder)
        groups.push_back(FGroups.at(key));
    return groups;
}

void TPDFOptionalContent::SetGroupVisible(size_t index, bool visible)
{
    std::lock_guard lock(FLock);
    // An index past the end is ignored.
    if (index < FOrder.size())
        FGroups.at(FOrder[index]).Visible = visible;
}

} // namespace quillan
