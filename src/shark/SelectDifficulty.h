#pragma once

#include "platform/core/behaviour.h"

namespace fintide {

// Three toggles of a difficulty choice; only one shows as on. Nothing reads the choice.
class SelectDifficulty : public Behaviour {
public:
    ObjectRef easy;
    ObjectRef med;
    ObjectRef hard;

    void operations(OperationTable& table) override;
    void SelectEasy();
    void SelectMed();
    void SelectHard();

private:
    void set(const ObjectRef& object, bool on);
};

}  // namespace fintide
