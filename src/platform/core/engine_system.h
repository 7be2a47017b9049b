#pragma once

namespace fintide {

class Engine;
class Component;
class Object;

// A part of the engine that takes its turn in the frame (physics, input, network, render,
// GUI, audio). Systems run in the order they were added; see Engine::step for the phases.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void begin_frame(Engine& /*engine*/) {}
    // One fixed step, after the behaviours' physics-step callbacks.
    virtual void physics_step(Engine& /*engine*/) {}
    virtual void network(Engine& /*engine*/) {}
    virtual void render(Engine& /*engine*/) {}
    virtual void gui(Engine& /*engine*/) {}
    virtual void end_frame(Engine& /*engine*/) {}
    // The game is closing, every object still there: last words (the network leaves its room).
    virtual void shutdown(Engine& /*engine*/) {}
    // A component was attached to a live object (systems keep their own lists of them).
    virtual void component_added(Component& /*component*/) {}
    // The object is about to be freed; drop every pointer to it and its components.
    virtual void object_destroyed(Object& /*object*/) {}
};

}  // namespace fintide
