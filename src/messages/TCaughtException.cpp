/*
 * Sorts a caught exception by rethrowing it here and letting the catch clauses, ordered from most
 * derived to catch-all, fill in the result.
 */
#include "messages/TCaughtException.h"

#include "messages/EAbort.h"
#include "messages/TErrorLog.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

TCaughtException TCaughtException::Describe(const std::exception_ptr& error) {
    TCaughtException c;
    // Rethrowing a null pointer is undefined, so it yields the default, empty result.
    if (!error)
        return c;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort& e) {
        c.IsAbort = true;
        c.IsException = true;
        c.ClassName = TErrorLog::ClassNameOf(e);
        c.Message = e.what();
        // A dynamic_cast to void* gives the start of the complete object, even when the
        // std::exception base lies elsewhere in it.
        c.Object = dynamic_cast<const void*>(&e);
    } catch (const std::exception& e) {
        c.IsException = true;
        c.ClassName = TErrorLog::ClassNameOf(e);
        c.Message = e.what();
        c.Object = dynamic_cast<const void*>(&e);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        if (type) {
            int status = 0;
            std::unique_ptr<char, void (*)(void*)> name(
                abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
            c.ClassName = status == 0 && name ? std::string(name.get()) : type->name();
        }
    }
    return c;
}
