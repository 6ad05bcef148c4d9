// CRuntimeClass: dynamic creation, making an object of a class chosen at run time.
#pragma once

#include "platform/framework/CmdTarget.h"

#include <memory>
#include <typeinfo>

struct CRuntimeClass {
    const char* m_lpszClassName;
    std::unique_ptr<CCmdTarget> (*m_pfnCreateObject)();

    // A new object of the class; the caller owns it.
    std::unique_ptr<CCmdTarget> CreateObject() const { return m_pfnCreateObject(); }

    // A new object of the class as a Base, or null when the class is not a Base.
    template <class Base>
    std::unique_ptr<Base> CreateAs() const
    {
        std::unique_ptr<CCmdTarget> object = CreateObject();
        if (!dynamic_cast<Base*>(object.get()))
            return nullptr;
        return std::unique_ptr<Base>(dynamic_cast<Base*>(object.release()));
    }
};

template <class T>
const CRuntimeClass* RuntimeClassOf()
{
    static const CRuntimeClass runtimeClass{typeid(T).name(),
                                            []() -> std::unique_ptr<CCmdTarget> { return std::make_unique<T>(); }};
    return &runtimeClass;
}

#define RUNTIME_CLASS(class_name) (RuntimeClassOf<class_name>())
