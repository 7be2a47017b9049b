#pragma once

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"

namespace fintide {

// The sea's sound while its map runs: the ambience and the music loops, stopped with the map.
class SeaSounds : public Behaviour {
public:
    SoundClip ambience{"sea ambience"};
    SoundClip music{"sea music"};

    void on_start() override;
    void on_destroy() override;
};

}  // namespace fintide
