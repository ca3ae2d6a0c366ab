#include "framework/core/component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw {
namespace {

// Records what it is told and keeps one reference that a removal clears.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::string name, std::vector<std::string>* log) : TComponent(owner), log_(log) {
    SetName(std::move(name));
  }
  ~Probe() override {
    Destroying();
    log_->push_back("free " + Name());
  }
  void Loaded() override {
    log_->push_back("loaded " + Name() + (IsLoading() ? " while loading" : ""));
    TComponent::Loaded();
  }
  void SetPeer(TComponent* peer) {
    peer_ = peer;
    if (peer != nullptr) peer->FreeNotification(this);
  }
  TComponent* peer_ = nullptr;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == TOperation::opRemove && component == peer_) {
      log_->push_back(Name() + " forgets " + component->Name());
      peer_ = nullptr;
    }
    TComponent::Notification(component, operation);
  }

 private:
  std::vector<std::string>* log_;
};

TEST(Component, OwnerFreesItsComponentsLastFirst) {
  std::vector<std::string> log;
  {
    auto form = std::make_unique<Probe>(nullptr, "form", &log);
    CreateComponent<Probe>(form.get(), "a", &log);
    Probe* b = CreateComponent<Probe>(form.get(), "b", &log);
    EXPECT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(b->Owner(), form.get());
    EXPECT_EQ(form->FindComponent("B"), b);
    EXPECT_EQ(form->FindComponent("c"), nullptr);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"free form", "free b", "free a"}));
}

TEST(Component, FreeingAComponentClearsReferencesToIt) {
  std::vector<std::string> log;
  auto form = std::make_unique<Probe>(nullptr, "form", &log);
  Probe* table = CreateComponent<Probe>(form.get(), "table", &log);
  Probe* attached = CreateComponent<Probe>(form.get(), "attached", &log);
  attached->peer_ = table;  // same owner: told through the owner, no FreeNotification
  auto outside = std::make_unique<Probe>(nullptr, "outside", &log);
  outside->SetPeer(table);  // another owner: needs FreeNotification

  delete table;  // freed on its own (as a form may free one): leaves the owner's list
  EXPECT_EQ(attached->peer_, nullptr);
  EXPECT_EQ(outside->peer_, nullptr);
  EXPECT_EQ(form->ComponentCount(), 1);

  // A peer that goes first is forgotten, so the later free tells nobody stale.
  Probe* source = CreateComponent<Probe>(form.get(), "source", &log);
  auto reader = std::make_unique<Probe>(nullptr, "reader", &log);
  reader->SetPeer(source);
  reader.reset();
  log.clear();
  form.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"free form", "free source", "free attached"}));
}

TEST(Component, ComponentsOfOneOwnerSeeEachOtherGoWhenTheOwnerIsFreed) {
  std::vector<std::string> log;
  auto form = std::make_unique<Probe>(nullptr, "form", &log);
  Probe* detail = CreateComponent<Probe>(form.get(), "detail", &log);
  Probe* master = CreateComponent<Probe>(form.get(), "master", &log);
  detail->SetPeer(master);
  log.clear();
  form.reset();
  // The master, made last, goes first; the detail drops its reference before.
  EXPECT_EQ(log, (std::vector<std::string>{"free form", "detail forgets master", "free master", "free detail"}));
}

TEST(Component, LoadedClearsTheLoadingFlag) {
  std::vector<std::string> log;
  Probe table(nullptr, "t", &log);
  EXPECT_FALSE(table.IsLoading());
  table.SetLoading();
  EXPECT_TRUE(table.IsLoading());
  table.Loaded();
  EXPECT_FALSE(table.IsLoading());
  EXPECT_EQ(log, (std::vector<std::string>{"loaded t while loading"}));
}

}  // namespace
}  // namespace fw
