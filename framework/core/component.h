// The component base: an owner frees the components it owns, and components
// tell each other when one of them goes away, so that no reference to a freed
// component survives.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {

enum class TOperation { opInsert, opRemove };

class TComponent {
 public:
  // Joins the owner's component list when an owner is given; the owner then
  // frees this component when it is freed itself. REQUIRES: a component with
  // an owner is made with CreateComponent (or handed to no other owner of its
  // memory); one without an owner is held by whoever made it.
  explicit TComponent(TComponent* owner);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Tells every component on the free-notification list, frees the owned
  // components (last first) and leaves the owner's list, which tells the
  // owner and its components.
  virtual ~TComponent();

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // REQUIRES: 0 <= index < ComponentCount().
  TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
  // The owned component with this name (compared without regard to ASCII
  // case), or none.
  TComponent* FindComponent(const std::string& name) const;

  // Asks to be told (Notification with opRemove) when `component` is freed;
  // `component` is also told when this one is freed. Components with one
  // owner are told anyway; this is for references across owners.
  void FreeNotification(TComponent* component);
  // Undoes FreeNotification in both directions.
  void RemoveFreeNotification(TComponent* component);

  // The form reader sets the loading flag before it fills the component's
  // properties and calls Loaded when it has filled all of them.
  void SetLoading() { loading_ = true; }
  bool IsLoading() const { return loading_; }
  // Clears the loading flag; overrides finish their set-up, then call this.
  virtual void Loaded() { loading_ = false; }

  // True from the moment the component starts to go away.
  bool IsDestroying() const { return destroying_; }

  // Frees every owned component, last first. A derived class whose owned
  // components must go while it is still whole calls this in its destructor.
  void DestroyComponents();

 protected:
  // Called when `component` joins (opInsert) or leaves (opRemove) this
  // component's owner list, or is freed while on the free-notification list.
  // The base forgets the freed component and passes the news on to every
  // owned component; overrides that keep references clear them, then call it.
  virtual void Notification(TComponent* component, TOperation operation);

  // Marks the component as going away; derived destructors may call it first.
  void Destroying() { destroying_ = true; }

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component, bool notify);
  void RemoveNotify(TComponent* component);

  TComponent* owner_;
  std::vector<TComponent*> components_;     // owned, in order of joining
  std::vector<TComponent*> freeNotifies_;   // told when this one is freed
  std::string name_;
  int tag_ = 0;
  bool loading_ = false;
  bool destroying_ = false;
  bool wantsFreeNotification_ = false;      // some peer asked FreeNotification
};

// Makes a component owned by `owner`, which frees it. REQUIRES: owner is not
// null (a component without an owner belongs in a std::unique_ptr).
template <class T, class... Args>
T* CreateComponent(TComponent* owner, Args&&... args) {
  auto made = std::make_unique<T>(owner, std::forward<Args>(args)...);
  return made.release();  // the owner's list holds it from construction on
}

}  // namespace fw
