#pragma once
// Process-wide services: Singleton<T> for plain services, MonoSingleton<T> for services
// that live on a scene object and take part in the frame loop.
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"

namespace T7Framework::Utils {

// The one T, created with its parameterless constructor on first use (thread-safe local
// static), never reset.
template <class T>
class Singleton {
 public:
  static T& Instance() {
    static T instance;
    return instance;
  }

 protected:
  Singleton() = default;
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
};

// T must derive from MonoSingleton<T> and give `static const char* ClassName()`.
template <class T>
class MonoSingleton : public Engine::Component {
 public:
  static T* Instance() {
    if (isFound && s_Instance) return s_Instance.get();
    auto& scene = Engine::Scene::Active();
    auto found = scene.FindObjectsOfType<T>();
    if (!found.empty()) {
      if (found.size() > 1)
        Engine::Debug::LogWarning(std::to_string(found.size()) + " " + T::ClassName() +
                                  "s were found! Make sure to have only one at a time!");
      isFound = true;
      s_Instance = Engine::Ref<T>(found.front());
    } else {
      Engine::GameObject* go = scene.CreateObject(T::ClassName());
      isFound = true;
      s_Instance = Engine::Ref<T>(go->AddComponent<T>());
    }
    return s_Instance.get();
  }

  static bool IsValid() { return static_cast<bool>(s_Instance); }

 protected:
  // A weak handle: it reads as null as soon as the component is destroyed.
  static inline Engine::Ref<T> s_Instance;
  static inline bool isFound = false;
};

}  // namespace T7Framework::Utils
