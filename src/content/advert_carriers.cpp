/*
 * Builds one parent object with three tagged children, each carrying its own advert network
 * component, and returns references to the children.
 */
#include "content/advert_carriers.h"

#include "frontend/AdsNetwork0.h"
#include "frontend/AdsNetwork1.h"
#include "frontend/AdsNetwork2.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"

namespace fintide {

std::array<ObjectRef, 3> build_advert_carriers(Engine& engine, Object& parent,
                                               const std::string& name) {
    Object& ads = engine.create_object(name, &parent);
    Object& ads0 = engine.create_object("advert network 0", &ads);
    ads0.set_tag("adsnet0");
    ads0.add<AdsNetwork0>();
    Object& ads1 = engine.create_object("advert network 1", &ads);
    ads1.set_tag("adsnet1");
    // The only one of the three given a value here: its game id comes from the application's
    // settings.
    ads1.add<AdsNetwork1>().AdsGameId = engine.service<Application>().setting("ads.game_id");
    Object& ads2 = engine.create_object("advert network 2", &ads);
    ads2.set_tag("adsnet2");
    ads2.add<AdsNetwork2>();
    // The order matches the numbers in the tags, so index 1 is "adsnet1".
    return {ads0.ref(), ads1.ref(), ads2.ref()};
}

}  // namespace fintide
