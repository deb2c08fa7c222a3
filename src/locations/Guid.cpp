/*
 * Makes braced random GUIDs with a Boost random generator kept per thread, never shared across
 * threads.
 */
#include "locations/Guid.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace vtx {

std::string NewGuid()
{
    thread_local boost::uuids::random_generator generator;
    return "{" + boost::uuids::to_string(generator()) + "}";
}

} // namespace vtx
