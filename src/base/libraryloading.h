#pragma once
#include <dlfcn.h>

namespace pelorin {

// The flags a library loaded on first use is opened with. RTLD_DEEPBIND binds the library's calls to
// its own dependencies (the C library first) rather than after every library the program has
// loaded, which cuts what loading it costs by half or more. The sanitizers' runtime, which must
// stand between every library and the C library's allocator, refuses it: their builds bind as usual.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kLoadOnFirstUse = RTLD_NOW | RTLD_LOCAL;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int kLoadOnFirstUse = RTLD_NOW | RTLD_LOCAL;
#else
inline constexpr int kLoadOnFirstUse = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif
#else
inline constexpr int kLoadOnFirstUse = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

// Finds the call `name` of a library opened with dlopen and gives it the type of `function`; false
// when the library has no such call.
template <typename Function> bool resolveCall(void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

} // namespace pelorin
