#include "platform/object.h"

namespace keld {
namespace {
std::uint64_t nextId() {
    static std::uint64_t id = 0;
    return ++id;
}
}  // namespace

Object::Object() : token_(std::make_shared<ObjectToken>()), id_(nextId()) { token_->target = this; }
Object::Object(const Object& other) : name(other.name), token_(std::make_shared<ObjectToken>()), id_(nextId()) {
    token_->target = this;
}
Object& Object::operator=(const Object& other) {
    name = other.name;  // identity stays
    return *this;
}
Object::~Object() { token_->target = nullptr; }

}  // namespace keld
