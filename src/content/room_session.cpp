/*
 * Turns a layout into the objects of an online map's room and stores references to them in one
 * RoomMultiplayerMenu. The session and its components come first, because the later steps fill
 * that component with the loops, the food parent, the spawn points and the camera. The session
 * hangs under session_parent, the other groups under parent.
 */
#include "content/room_session.h"

#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "platform/core/engine.h"
#include "platform/network/network.h"
#include "platform/render/camera.h"
#include "platform/spline/spline.h"

namespace fintide {

namespace {
constexpr int kSessionViewId = 1;  // the session's scene view, the same on every client
}  // namespace

RoomMultiplayerMenu& build_room_session(Engine& engine, const RoomSessionLayout& layout) {
    Object& session = engine.create_object("room session", layout.session_parent);
    session.set_tag("MP");
    // The avatars look the session up by the tag "Network": this child carries it, and its
    // parent is the session.
    engine.create_object("network", &session).set_tag("Network");
    session.add<NetworkView>().view_id = kSessionViewId;
    auto& room = session.add<RoomMultiplayerMenu>();
    session.add<WhoKilledWho>();
    room.playerPrefab = Template{layout.avatar};
    for (const std::string& food : layout.food) {
        room.lidi.push_back(Template{food});
    }

    Object& paths = engine.create_object(layout.paths_group, layout.parent);
    // Names count from 1 but spliny from 0, so spliny[0] refers to "food path 1". An empty list
    // leaves the group without children.
    for (std::size_t i = 0; i < layout.paths.size(); ++i) {
        Object& path = engine.create_object(layout.path_name + std::to_string(i + 1), &paths);
        path.add<Spline>().set_points(layout.paths[i], true);
        room.spliny.push_back(path.get_ref<Spline>());
    }
    room.zvirata = engine.create_object(layout.food_group, layout.parent).ref();

    Object& spawns = engine.create_object("spawn points", layout.parent);
    for (std::size_t team = 0; team < layout.spawns.size(); ++team) {
        // The array holds exactly two teams, so the else case can only be index 1: "spawn 2.1"
        // comes from spawns[1][0].
        AllTeams& t = team == 0 ? room.team_1 : room.team_2;
        for (std::size_t i = 0; i < layout.spawns[team].size(); ++i) {
            Object& point = engine.create_object(
                "spawn " + std::to_string(team + 1) + "." + std::to_string(i + 1), &spawns);
            point.set_position(layout.spawns[team][i].position);
            point.set_rotation(layout.spawns[team][i].rotation);
            t.spawnPoints.push_back(point.ref());
        }
    }

    Object& overview = engine.create_object("room camera", layout.parent);
    overview.set_tag("MainCamera");
    overview.set_position(layout.camera_position);
    // camera_look may have any length but zero, which cannot be normalised, and must not be
    // parallel to the up vector.
    overview.set_rotation(
        glm::quatLookAtLH(glm::normalize(layout.camera_look), Vec3(0.0f, 1.0f, 0.0f)));
    auto& camera = overview.add<Camera>();
    camera.far_clip = layout.camera_far_clip;
    camera.background = layout.camera_background;
    room.roomCamera = overview.ref();
    return room;
}

}  // namespace fintide
