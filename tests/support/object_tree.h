#pragma once

#include <string>

namespace fintide {
class Engine;
}

namespace fintide::test {

// Every live object of `engine` as an indented tree, in creation order: name, tag, activity,
// template, local pose, and each component by type with its operations and, for the types
// that have a printer, its fields. The same build of the same scene prints the same text, so
// two dumps compare a refactoring's before and after.
std::string object_tree(Engine& engine);

}  // namespace fintide::test
