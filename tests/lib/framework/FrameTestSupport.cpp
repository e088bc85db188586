// The one log the framework's recording doubles write to.
#include "lib/framework/FrameTestSupport.h"

namespace frametest {

CallLog& Log()
{
    static CallLog s_log;
    return s_log;
}

} // namespace frametest
