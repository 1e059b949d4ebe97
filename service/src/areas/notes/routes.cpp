#include "areas/notes/routes.h"

namespace qv::notes {

void add_routes(http::Api& /*api*/, Services& /*services*/) {}

}  // namespace qv::notes
