#include "content/scene_loader.h"

#include "platform/core/engine.h"

namespace fintide {

void SceneLoader::operations(OperationTable& table) {
    table.add("reload", &SceneLoader::reload);
    table.add("load", &SceneLoader::load);
}

void SceneLoader::reload() {
    load(engine().scene_name());
}

void SceneLoader::load(const std::string& scene) {
    engine().set_time_scale(1.0f);
    engine().load_scene(scene);
}

}  // namespace fintide
