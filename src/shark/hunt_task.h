#pragma once

#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace fintide {

class Engine;
class Object;
class Random;
class Spline;

// A single-player hunting task: eat a number of prey of one kind. The draw (vylosovanyCislo)
// is 1..5; 5 is a people task, one swimmer on each people path and five of them to eat; any
// other draw n is an animal task, 2n animals of one kind of which n must be eaten.
constexpr int kTaskDraws = 6;   // vylosovanyCislo is drawn from [1, kTaskDraws)
constexpr int kPeopleTask = 5;  // the draw that makes a people task, not a count
constexpr int kPeopleToEat = 5;
constexpr int kAnimalsPerCount = 2;
constexpr int kAnimalKinds = 5;  // vylosovanyRyba of an animal task: 0..4, in ryby's order
constexpr int kPeopleKind = 5;   // vylosovanyRyba of a people task
// A run's tasks drawn in its first seconds are people tasks: a new run starts with prey that
// is easy to find.
constexpr double kPeopleFirstSeconds = 2.0;

struct HuntTask {
    int draw = 0;  // vylosovanyCislo
    int kind = 0;  // vylosovanyRyba
};

// Draws a task: the count, then the animal kind (both drawn always, so the random sequence
// does not depend on `people_only`).
HuntTask draw_hunt_task(Random& random, bool people_only);
// Shuffles the path order of a task (the order its prey take the paths in).
void shuffle_paths(std::vector<int>& order, Random& random);
// One swimmer of a kind drawn from `swimmers` on each of `paths`, in `order`, under `parent`.
void spawn_people_task(Engine& engine, Object* parent, const std::vector<Template>& swimmers,
                       const std::vector<Ref<Spline>>& paths, const std::vector<int>& order);
// kAnimalsPerCount * `count` animals of `kinds[kind]` on the first of `paths` in `order`.
void spawn_animal_task(Engine& engine, Object* parent, const std::vector<Template>& kinds, int kind,
                       int count, const std::vector<Ref<Spline>>& paths,
                       const std::vector<int>& order);
// Removes the prey left under `parent`.
void clear_task(Engine& engine, Object& parent);

// True for a kind the task caption can name: an animal kind or kPeopleKind.
bool is_task_kind(int kind);
// "KILL 3 ORCAS": `left` prey of `kind` to eat.
std::string task_caption(int kind, int left);

}  // namespace fintide
