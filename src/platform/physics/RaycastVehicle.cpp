// Ray-cast vehicles: the component, and the physics world's side of them (the Bullet vehicle on
// the chassis body, stepped before the bodies move).
#include "platform/physics/RaycastVehicle.h"

#include "platform/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {
constexpr float kDeg = 3.14159265f / 180.f;
float finiteOr0(float x) {
  return std::isfinite(x) ? x : 0.f;
}
}  // namespace

// ---------------------------------------------------------------- component

RaycastVehicle::RaycastVehicle(const RaycastVehicle& o)
    : Behaviour(o),
      suspensionStiffness(o.suspensionStiffness),
      suspensionCompression(o.suspensionCompression),
      suspensionDamping(o.suspensionDamping),
      maxSuspensionTravel(o.maxSuspensionTravel),
      maxSuspensionForce(o.maxSuspensionForce),
      frictionSlip(o.frictionSlip),
      rollInfluence(o.rollInfluence),
      groundMask(o.groundMask),
      upright(o.upright),
      leanFactor(o.leanFactor),
      maxLeanDegrees(o.maxLeanDegrees),
      uprightRate(o.uprightRate),
      setups_(o.setups_),
      states_(o.states_.size()) {}

// world_ is null once onDisable has removed the vehicle, so this acts only on one that is still
// registered.
RaycastVehicle::~RaycastVehicle() {
  if (world_) world_->removeVehicle(*this);
}

// Bad values are replaced by defaults instead of being refused, so the returned index is always
// valid.
int RaycastVehicle::addWheel(const WheelSetup& setup) {
  WheelSetup s = setup;
  if (!s.connection.isFinite()) s.connection = {};
  // Written as a negation so that NaN is caught too. Zero is refused here but allowed for the rest
  // length below.
  if (!(s.radius > 0) || !std::isfinite(s.radius)) s.radius = 0.4f;
  if (!(s.suspensionRestLength >= 0) || !std::isfinite(s.suspensionRestLength))
    s.suspensionRestLength = 0.3f;
  setups_.push_back(s);
  // setups_ and states_ grow together, so one index serves both.
  states_.emplace_back();
  // stepVehicles compares this number with the one its Bullet vehicle was built from, and rebuilds
  // when they differ.
  ++wheelsVersion_;
  return static_cast<int>(setups_.size()) - 1;
}

void RaycastVehicle::setEngineForce(float newtons) {
  engineForce_ = finiteOr0(newtons);
}
void RaycastVehicle::setBrake(float newtons) {
  // finiteOr0 has to come first, since the maximum alone would let positive infinity through.
  brake_ = std::max(0.f, finiteOr0(newtons));
}
void RaycastVehicle::setHandBrake(float newtons) {
  handBrake_ = std::max(0.f, finiteOr0(newtons));
}
void RaycastVehicle::setSteering(float degrees) {
  steering_ = finiteOr0(degrees);
}

bool RaycastVehicle::grounded() const {
  return groundedWheels() > 0;
}

int RaycastVehicle::groundedWheels() const {
  int n = 0;
  for (const WheelState& w : states_) n += w.grounded;
  return n;
}

Rigidbody* RaycastVehicle::body() const {
  return world_ ? world_->vehicleBody(*this) : nullptr;
}

void RaycastVehicle::onEnable() {
  engine().service<PhysicsWorld>().addVehicle(*this);
}

void RaycastVehicle::onDisable() {
  if (world_) world_->removeVehicle(*this);
  // readVehicles visits only registered vehicles, so nothing else would clear the old contacts
  // while this one is disabled.
  for (WheelState& w : states_) w.grounded = false;
}

// ---------------------------------------------------------------- world side

void* PhysicsWorld::Impl::WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                                                  btVehicleRaycasterResult& result) {
  Vec3 point, normal;
  float fraction = 1;
  // stepVehicles refreshes the mask before each use and buildVehicle sets the body. Null tells
  // Bullet that the wheel found no ground.
  if (!w->wheelRay(vec(from), vec(to), mask, body, point, normal, fraction)) return nullptr;
  result.m_hitPointInWorld = bt(point);
  result.m_hitNormalInWorld = bt(normal);
  result.m_distFraction = fraction;
  // Bullet only asks whether something was hit; it drives against its own fixed body.
  return this;
}

// Registering twice does nothing. Ids of removed vehicles are used again before the list grows, so
// an id is unique only among the registered ones.
void PhysicsWorld::addVehicle(RaycastVehicle& v) {
  if (v.proxy_ >= 0) return;
  Impl& w = *impl_;
  int id;
  if (!w.freeVehicles.empty()) {
    id = w.freeVehicles.back();
    w.freeVehicles.pop_back();
  } else {
    id = static_cast<int>(w.vehicles.size());
    w.vehicles.push_back(std::make_unique<Impl::VehicleProxy>());
  }
  Impl::VehicleProxy& vp = *w.vehicles[id];
  vp.v = &v;
  // Remembers the place in liveVehicles so that removal needs no search.
  vp.livePos = static_cast<int>(w.liveVehicles.size());
  w.liveVehicles.push_back(id);
  v.world_ = this;
  v.proxy_ = id;
}

// The proxy object stays in its slot, which keeps the other ids valid. Clearing world_ and proxy_
// at the end makes a second call return early.
void PhysicsWorld::removeVehicle(RaycastVehicle& v) {
  if (v.proxy_ < 0 || v.world_ != this) return;
  Impl& w = *impl_;
  const int id = v.proxy_;
  Impl::VehicleProxy& vp = *w.vehicles[id];
  // The Bullet vehicle stays for reuse by the next vehicle in this slot only if it matches; it
  // holds nothing but its wheels and a pointer to the chassis.
  vp.chassis.reset();
  vp.v = nullptr;
  vp.body = -1;
  // The callback corrects livePos of an entry that changes place in the list.
  Impl::listRemove(w.liveVehicles, vp.livePos,
                   [&](int m, int pos) { w.vehicles[m]->livePos = pos; });
  vp.livePos = -1;
  w.freeVehicles.push_back(id);
  v.world_ = nullptr;
  v.proxy_ = -1;
}

Rigidbody* PhysicsWorld::vehicleBody(const RaycastVehicle& v) const {
  if (v.proxy_ < 0 || v.world_ != this) return nullptr;
  int bid;
  BodyProxy* b = impl_->vehicleChassis(*impl_->vehicles[v.proxy_], bid);
  return b ? b->rb : nullptr;
}

// Looked up afresh on each call, so a Rigidbody added or removed between steps is noticed. On
// failure bid is -1 and the result null.
BodyProxy* PhysicsWorld::Impl::vehicleChassis(const VehicleProxy& vp, int& bid) const {
  bid = -1;
  Rigidbody* rb = vp.v->gameObject().getComponent<Rigidbody>();
  // proxy_ indexes the bodies of the Rigidbody's own world, so it must belong to this one before
  // it is used below.
  if (!rb || rb->proxy_ < 0 || !rb->world_ || rb->world_->impl_.get() != this) return nullptr;
  BodyProxy& b = *bodies[rb->proxy_];
  if (!b.inWorld || b.parts.empty()) return nullptr;
  bid = rb->proxy_;
  return &b;
}

void PhysicsWorld::Impl::buildVehicle(VehicleProxy& vp, int bid) {
  RaycastVehicle& v = *vp.v;
  BodyProxy& b = *bodies[bid];
  btRaycastVehicle::btVehicleTuning t;
  // Tuning is copied here for all wheels at once; a later change reaches Bullet at the next
  // rebuild.
  t.m_suspensionStiffness = v.suspensionStiffness;
  t.m_suspensionCompression = v.suspensionCompression;
  t.m_suspensionDamping = v.suspensionDamping;
  // Bullet takes the travel in centimetres: 0.5 metres becomes 50.
  t.m_maxSuspensionTravelCm = v.maxSuspensionTravel * 100;
  t.m_frictionSlip = v.frictionSlip;
  t.m_maxSuspensionForce = v.maxSuspensionForce;
  vp.ray.w = this;
  vp.ray.body = bid;
  // The Bullet vehicle keeps the address of vp.ray. Proxies are held by unique_ptr, so growth of
  // the vehicles list does not move it.
  vp.chassis = std::make_unique<btRaycastVehicle>(t, b.body.get(), &vp.ray);
  vp.chassis->setCoordinateSystem(0, 1, 2);
  for (const RaycastVehicle::WheelSetup& s : v.setups_) {
    // Axle along -X: Bullet's forward is up × axle, which must come out as +Z.
    btWheelInfo& wi =
        vp.chassis->addWheel(bt(s.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                             s.suspensionRestLength, s.radius, t, s.steered);
    wi.m_rollInfluence = v.rollInfluence;
  }
  // These three values tell stepVehicles whether the Bullet vehicle still matches its body and
  // wheels.
  vp.body = bid;
  vp.bodyGen = b.gen;
  vp.wheels = v.wheelsVersion_;
}

// For each vehicle: find the chassis body, rebuild if it no longer matches, hand over the
// controls, let Bullet apply the wheel impulses, then correct the roll if upright is set.
void PhysicsWorld::Impl::stepVehicles(float dt) {
  for (int id : liveVehicles) {
    VehicleProxy& vp = *vehicles[id];
    RaycastVehicle& v = *vp.v;
    int bid;
    BodyProxy* b = vehicleChassis(vp, bid);
    if (!b || v.setups_.empty()) continue;
    if (!vp.chassis || vp.body != bid || vp.bodyGen != b->gen || vp.wheels != v.wheelsVersion_)
      buildVehicle(vp, bid);
    btRigidBody& body = *b->body;
    // A sleeping chassis would pile up the wheels' impulses; vehicles never sleep.
    if (body.getActivationState() != DISABLE_DEACTIVATION)
      body.forceActivationState(DISABLE_DEACTIVATION);
    btRaycastVehicle& car = *vp.chassis;
    vp.ray.mask = v.groundMask;
    int driven = 0;
    // The engine force is split evenly: 4000 over two driven wheels gives 2000 each.
    for (const auto& s : v.setups_) driven += s.driven;
    for (int i = 0; i < car.getNumWheels(); ++i) {
      const RaycastVehicle::WheelSetup& s = v.setups_[i];
      car.setSteeringValue(s.steered ? v.steering_ * kDeg : 0.f, i);
      car.applyEngineForce(s.driven && driven ? v.engineForce_ / driven : 0.f, i);
      // Bullet takes the brake as the most impulse a step may take off the wheel's rolling.
      car.setBrake((v.brake_ + (s.handBrake ? v.handBrake_ : 0.f)) * dt, i);
    }
    // The wheel rays, springs and tyre impulses all happen in this call, so the mask and controls
    // must be set before it.
    car.updateVehicle(dt);
    if (v.upright) {
      // Hold the roll at the lean the turn asks for: lean right when turning right at speed.
      const btMatrix3x3& m = body.getWorldTransform().getBasis();
      const btVector3 right = m.getColumn(0), fwd = m.getColumn(2);
      // The right axis dips when the body leans right: a y of -0.5 means 30 degrees. The clamp
      // keeps rounding from pushing asin outside its domain, which would give NaN.
      const float cur = std::asin(std::clamp(-right.y(), -1.f, 1.f));
      // speed_ was read after the previous step. With a factor of 0.12, 10 m/s and 20 degrees of
      // steering ask for 24 degrees; at 20 m/s the 48 is cut to a limit of 40.
      const float want =
          std::clamp(v.leanFactor * v.speed_ * v.steering_, -v.maxLeanDegrees, v.maxLeanDegrees) *
          kDeg;
      const float rate = v.uprightRate * (want - cur);  // leaning right per second
      btVector3 w = body.getAngularVelocity();
      // Replaces only the spin about the forward axis and leaves pitch and yaw alone. Positive
      // spin about +Z lifts the right side, hence the minus: with rate 1 and a present spin of 0.3
      // it adds -1.3, leaving -1.
      w += fwd * (-rate - w.dot(fwd));
      body.setAngularVelocity(w);
    }
  }
}

// Copies the results back to the component after the step; speed_ also feeds the lean of the next
// step.
void PhysicsWorld::Impl::readVehicles() {
  for (int id : liveVehicles) {
    VehicleProxy& vp = *vehicles[id];
    RaycastVehicle& v = *vp.v;
    int bid;
    BodyProxy* b = vehicleChassis(vp, bid);
    // Without a Bullet vehicle for this body there are no contacts to read. Only the grounded
    // flags are cleared; the other values stay as they were.
    if (!b || !vp.chassis || vp.body != bid) {
      for (auto& s : v.states_) s.grounded = false;
      continue;
    }
    btRigidBody& body = *b->body;
    btRaycastVehicle& car = *vp.chassis;
    const btTransform& tr = body.getWorldTransform();
    const Quat rot = quat(tr.getRotation());
    const btVector3 lin = body.getLinearVelocity(), ang = body.getAngularVelocity();
    v.speed_ = lin.dot(tr.getBasis().getColumn(2));
    v.lean_ = std::asin(std::clamp(-tr.getBasis().getColumn(0).y(), -1.f, 1.f)) / kDeg;
    // Both limits are needed, because a wheel added since the last rebuild has a state but no
    // Bullet wheel yet.
    for (int i = 0; i < car.getNumWheels() && i < static_cast<int>(v.states_.size()); ++i) {
      const btWheelInfo& wi = car.getWheelInfo(i);
      RaycastVehicle::WheelState& s = v.states_[i];
      // The contact first: placing the wheel on the moved body clears it.
      s.grounded = wi.m_raycastInfo.m_isInContact;
      s.contactPoint = vec(wi.m_raycastInfo.m_contactPointWS);
      s.contactNormal = vec(wi.m_raycastInfo.m_contactNormalWS);
      car.updateWheelTransform(i, false);
      s.steerDegrees = v.setups_[i].steered ? v.steering_ : 0.f;
      // Bullet's rotation is in radians and keeps growing. fmod keeps the sign, so 750 degrees
      // becomes 30 and -400 becomes -40.
      s.spinDegrees = std::fmod(wi.m_rotation / kDeg, 360.f);
      s.position = vec(car.getWheelTransformWS(i).getOrigin());
      s.rotation = (rot * Quat::euler(s.spinDegrees, s.steerDegrees, 0)).normalized();
      // Bullet's skid value is 1 at full grip, so 0.3 is reported as a slip of 0.7. A wheel in the
      // air has none.
      s.slip = s.grounded ? std::clamp(1.f - wi.m_skidInfo, 0.f, 1.f) : 0.f;
      if (s.grounded) {
        const btVector3 at = bt(s.contactPoint) - tr.getOrigin();
        // The velocity of the body at the contact point, including what its turning adds there.
        const Vec3 vel = vec(lin + ang.cross(at));
        // The spin is left out, as it would carry the forward axis around with the wheel.
        const Quat steer = rot * Quat::euler(0, s.steerDegrees, 0);
        s.sideSpeed = dot(vel, steer * Vec3::right());
        // A brake asking more than the tyre's grip locks the wheel: it slides along the road.
        const float braking = v.brake_ + (v.setups_[i].handBrake ? v.handBrake_ : 0.f);
        // With a load of 3000 and friction of 1.6 the threshold is 2400. Beyond it the slip grows
        // with forward speed, 0.4 at 2 m/s and 1 from 5 m/s, and can only raise the value Bullet
        // gave.
        if (v.engineForce_ == 0 && braking > wi.m_wheelsSuspensionForce * wi.m_frictionSlip * 0.5f)
          s.slip = std::max(
              s.slip, std::clamp(std::fabs(dot(vel, steer * Vec3::forward())) / 5.f, 0.f, 1.f));
      } else {
        s.sideSpeed = 0;
      }
    }
  }
}

}  // namespace engine
