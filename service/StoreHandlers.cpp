#include "service/StoreHandlers.h"

namespace service {

bool StoreHandlers::handle(const ServiceRequest&, ServiceResponse&) {
    (void)context;
    return false;
}

} // namespace service
