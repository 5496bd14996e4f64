/*
 * Loads the plug-in's module directly through the VST3 SDK and acts as a host that wraps every
 * call into the plug-in in one lock, which its restartComponent also takes. Module opens and
 * enters the library, and Instance creates the component and controller and connects them the way
 * a host does. LockingHandler counts a restart requested from inside a held call instead of
 * deadlocking on it. The check then passes program changes, a step change and state loads to the
 * plug-in, on the UI thread or on another thread. It expects each call to return quickly and the
 * restart to arrive afterwards from the message loop.
 */
#include "HostHoldingLock.h"

#include "processor/ParameterTable.h"
#include "processor/state/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Silences these warnings only around the SDK headers.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow",
                                     "-Wsign-conversion",
                                     "-Wconversion",
                                     "-Wnon-virtual-dtor",
                                     "-Wzero-as-null-pointer-constant",
                                     "-Wunused-parameter",
                                     "-Wextra-semi")
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/ustring.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
using namespace Steinberg;

// Hands out self for the requested interface and for FUnknown, and nothing else. No reference is
// added, since addRef does nothing on these host objects.
template <typename Interface>
tresult queryOne (FUnknown* self, const TUID wanted, void** obj)
{
    if (FUnknownPrivate::iidEqual (wanted, Interface::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// The host's lock around every call into the plug-in, and the restartComponent that takes it (Ardour's rereads
// the parameters under its plug-in's process lock). The same thread asking for it inside its own call would wait
// for itself for ever: that is counted, not waited for.
class LockingHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        return queryOne<Vst::IComponentHandler> (this, wanted, obj);
    }
    // Reference counting does nothing. The handler is a local that outlives the Instance, whose
    // destructor detaches it, so a release from the plug-in never deletes it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        // holder names a thread only inside callHolding. This branch is taken when the plug-in
        // calls back synchronously from within a host call. It returns kResultFalse instead of
        // blocking on a mutex the same thread already holds.
        if (holder.load() == std::this_thread::get_id())
        {
            ++insideTheCall;
            return kResultFalse;
        }
        // From any other thread the restart waits up to 5 s for the host's call to finish, like a
        // host blocking on its lock. A timeout is counted in lockNeverFree.
        if (!lock.try_lock_for (std::chrono::seconds (5)))
        {
            ++lockNeverFree;
            return kResultFalse;
        }
        restartedOn = std::this_thread::get_id();
        // Flags are ORed over every restart since the last forget, so the check can see whether
        // kParamValuesChanged was among them.
        flagsSeen |= flags;
        ++restarts;
        lock.unlock();
        return kResultOk;
    }

    // The host's call into the plug-in, under its lock.
    void callHolding (const std::function<void()>& call)
    {
        // holder is written only while the lock is held and is cleared before the guard releases
        // it, so it names a thread only while that thread is inside a host call.
        const std::lock_guard<std::timed_mutex> held (lock);
        holder = std::this_thread::get_id();
        call();
        holder = std::thread::id();
    }

    // Resets the counters before each hand-over. restartedOn is left as it was; the Windows check
    // reads it only when restarts is nonzero.
    void forget()
    {
        insideTheCall = 0;
        lockNeverFree = 0;
        restarts = 0;
        flagsSeen = 0;
    }

    // Atomic because the restart may run on a plug-in or message thread while the check reads
    // these counters on its own thread.
    std::atomic<int> insideTheCall{0}, lockNeverFree{0}, restarts{0};
    std::atomic<int32> flagsSeen{0};
    std::atomic<std::thread::id> restartedOn{};

private:
    std::timed_mutex lock;
    std::atomic<std::thread::id> holder{};
};

class HostApplication final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        return queryOne<Vst::IHostApplication> (this, wanted, obj);
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        // Writes at most 128 UTF-16 characters into the buffer the plug-in supplies.
        UString (name, 128).fromAscii ("Morvane host check");
        return kResultOk;
    }
    // Refuses every object the plug-in asks the host to create.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

// A path that is itself a file is used as the module as it stands. Otherwise the Linux x86_64
// shared object inside the bundle is used: Morvane.vst3 gives Contents/x86_64-linux/Morvane.so.
juce::File moduleIn (const juce::File& bundle)
{
    if (bundle.existsAsFile())
        return bundle;
    return bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

// The bundle's module opened and entered as a VST3 host does; left when this goes.
class Module
{
public:
    // Any failing step leaves factory null, which is how the caller learns the module cannot be
    // used. The factory is fetched only after the entry call succeeded.
    explicit Module (const juce::File& file)
    {
        if (!library.open (file.getFullPathName()))
            return;
#if JUCE_WINDOWS
        if (auto* enter = reinterpret_cast<bool (*)()> (library.getFunction ("InitDll")))
            entered = enter();
#else
        if (auto* enter = reinterpret_cast<bool (*) (void*)> (library.getFunction ("ModuleEntry")))
            entered = enter (library.getNativeHandle());
#endif
        if (auto* get = reinterpret_cast<IPluginFactory* (*) ()> (library.getFunction ("GetPluginFactory")))
            factory = entered ? get() : nullptr;
    }

    // Releases the factory before leaving the module, and runs the exit function only if entry
    // succeeded. The library itself closes when its DynamicLibrary member is destroyed.
    ~Module()
    {
        if (factory != nullptr)
            factory->release();
#if JUCE_WINDOWS
        if (auto* leave = reinterpret_cast<bool (*)()> (library.getFunction ("ExitDll")); entered && leave != nullptr)
            leave();
#else
        if (auto* leave = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit"));
            entered && leave != nullptr)
            leave();
#endif
    }

    IPluginFactory* factory = nullptr;

private:
    juce::DynamicLibrary library;
    bool entered = false;
};

template <typename Interface>
Interface* queried (FUnknown* from)
{
    void* obj = nullptr;
    if (from == nullptr || from->queryInterface (Interface::iid, &obj) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (obj);
}

// One instance, its component and controller connected and the controller told the component's state, as a
// host sets one up.
struct Instance
{
    // Follows a host's setup order. The first audio-effect class found gives the component, which
    // is initialised with the host. The controller class it names is created and initialised, the
    // two connection points are joined both ways, the handler is attached, and the component's
    // current state is copied into the controller. Any failure returns early with ready() false,
    // and the destructor undoes only what was made.
    Instance (IPluginFactory& factory, HostApplication& host, LockingHandler& handler)
    {
        for (int32 i = 0; i < factory.countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;
            if (factory.getClassInfo (i, &info) == kResultOk && std::string (info.category) == kVstAudioEffectClass)
                factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }
        TUID controllerId;
        if (component == nullptr || component->initialize (&host) != kResultOk ||
            component->getControllerClassId (controllerId) != kResultOk)
            return;
        factory.createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
        if (controller == nullptr || controller->initialize (&host) != kResultOk)
            return;
        componentPoint = queried<Vst::IConnectionPoint> (component);
        controllerPoint = queried<Vst::IConnectionPoint> (controller);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
        controller->setComponentHandler (&handler);
        // The component writes into the stream, which is rewound so the controller reads it from
        // the start. This code then releases the stream it created.
        auto* state = new MemoryStream();
        component->getState (state);
        state->seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (state);
        state->release();
    }

    // Teardown runs in reverse: the handler is detached first, then the two points are
    // disconnected and released, and the controller is terminated and released before the
    // component.
    ~Instance()
    {
        if (controller != nullptr)
            controller->setComponentHandler (nullptr);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (FUnknown* each : {static_cast<FUnknown*> (componentPoint), static_cast<FUnknown*> (controllerPoint)})
            if (each != nullptr)
                each->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool ready() const { return component != nullptr && controller != nullptr; }

    // A parameter's id by its flag or its title; kNoParamId when there is none.
    Vst::ParamID find (const std::function<bool (const Vst::ParameterInfo&)>& matches) const
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            if (controller->getParameterInfo (i, info) == kResultOk && matches (info))
                return info.id;
        }
        return Vst::kNoParamId;
    }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

juce::String titleOf (const Vst::ParameterInfo& info)
{
    // VST3 titles are 16-bit strings; the cast reads them as UTF-16 up to their terminator.
    return juce::String (
        juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
}

// The host's UI thread runs its loop until the restart came, or for long enough to say it never will.
void runHostLoopUntilRestarted (LockingHandler& handler)
{
    // Runs the message loop on this thread in 10 ms slices, so restarts posted to it are delivered
    // here. It stops at the first restart or after 5 s.
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (handler.restarts.load() == 0 && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

struct HandOver
{
    // Each hand-over is one call to make under the host's lock, a description for the messages,
    // and whether to make the call from a new thread.
    juce::String what;
    bool onAnotherThread;
    std::function<void (Instance&)> call;
};
} // namespace

void checkNoRestartInsideHostCalls (const juce::File& bundle, Check& check)
{
    check.section ("no restart inside a call of a host that holds a lock");
    // Opened directly rather than through the format manager, so this code controls every call and
    // the handler the plug-in sees.
    const Module module (moduleIn (bundle));
    if (!check.expect (module.factory != nullptr, "the module's factory from " + moduleIn (bundle).getFullPathName()))
        return;
    HostApplication host;
    LockingHandler handler;
    Instance instance (*module.factory, host, handler);
    if (!check.expect (instance.ready(), "a component and its controller"))
        return;

    // The program parameter is found by its flag and the step by its title, because neither id is
    // known here.
    const auto programId =
        instance.find ([] (const auto& info) { return (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0; });
    const auto gateId = instance.find ([] (const auto& info) { return titleOf (info) == "Gate Step 1"; });
    if (!check.expect (programId != Vst::kNoParamId && gateId != Vst::kNoParamId, "program parameter and Gate Step 1"))
        return;
    // A program index is sent as index / (presets − 1). If there were 16 presets, program 5 would
    // be sent as 5/15, about 0.333.
    const auto lastProgram = static_cast<double> (morvane::getNumFactoryPresets() - 1);
    const auto program = [&] (int index)
    { return [=] (Instance& i) { i.controller->setParamNormalized (programId, index / lastProgram); }; };

    // A saved state of program 7, to load while another program is on, as Ardour loads a preset: the component's
    // state, then the controller told it.
    auto* saved = new MemoryStream();
    // The state is saved while program 7 is on, so loading it later switches away from the
    // programs chosen in the hand-overs before it.
    program (7) (instance);
    instance.component->getState (saved);
    // The same stream is rewound before each read, so the later hand-overs can load it again. It
    // is released only at the end of the check.
    const auto loadSaved = [saved] (Instance& i)
    {
        saved->seek (0, IBStream::kIBSeekSet, nullptr);
        i.component->setState (saved);
        saved->seek (0, IBStream::kIBSeekSet, nullptr);
        i.controller->setComponentState (saved);
    };
    // Lets the restart caused by choosing program 7 arrive first, so the first hand-over starts
    // from a quiet handler.
    runHostLoopUntilRestarted (handler);

    const std::vector<HandOver> handOvers{
        {"program 5 chosen through the program parameter on the host's UI thread", false, program (5)},
        {"program 12 chosen through the program parameter on another host thread", true, program (12)},
        {"program 0 chosen through the program parameter on the host's UI thread", false, program (0)},
        {"Gate Step 1 sent 0.3 on the host's UI thread", false,
         [&] (Instance& i) { i.controller->setParamNormalized (gateId, 0.3); }},
        {"Gate Step 1 sent 0.7 on another host thread", true,
         [&] (Instance& i) { i.controller->setParamNormalized (gateId, 0.7); }},
        {"a saved state loaded on the host's UI thread", false, loadSaved},
        {"program 3 chosen, then a saved state loaded on another host thread", true,
         [&] (Instance& i)
         {
             program (3) (i);
             loadSaved (i);
         }},
    };

    // For each hand-over, the counters are reset, the call is made under the lock on this thread
    // or on a joined thread, and its time is measured. Afterwards the loop runs to collect the
    // restart that should follow.
    for (const auto& handOver : handOvers)
    {
        handler.forget();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        if (handOver.onAnotherThread)
        {
            // Joined at once, so this thread does not run its message loop while the other
            // thread's call is in progress.
            std::thread thread ([&] { handler.callHolding ([&] { handOver.call (instance); }); });
            thread.join();
        }
        else
        {
            handler.callHolding ([&] { handOver.call (instance); });
        }
        const auto took = juce::Time::getMillisecondCounterHiRes() - started;
        check.expect (handler.insideTheCall == 0,
                      handOver.what + ": restartComponent called inside the host's call, which holds the lock the "
                                      "restart takes (such a host freezes)");
        // One second is well under the handler's 5 s lock wait, so a call that stalls behind a
        // waiting restart shows up here.
        check.expect (took < 1000.0, handOver.what + ": the call took " + juce::String (took, 0) + " ms");

        runHostLoopUntilRestarted (handler);
        check.expect (handler.lockNeverFree == 0, handOver.what + ": restartComponent never got the host's lock");
        // Every hand-over must lead to at least one restart that reports changed parameter values.
        check.expect (handler.restarts > 0 && (handler.flagsSeen & Vst::kParamValuesChanged) != 0,
                      handOver.what + ": no restartComponent (kParamValuesChanged) after the call");
#if JUCE_WINDOWS
        // There JUCE's messages run on the thread that made the plug-in, the host's UI thread.
        check.expect (handler.restarts == 0 || handler.restartedOn.load() == std::this_thread::get_id(),
                      handOver.what + ": the restart came on a thread other than the host's UI thread");
#endif
    }

    // What the controller reports is right as soon as a hand-over returns, before any restart.
    handler.forget();
    // Read back as soon as the call returns, before the loop runs, so the controller must already
    // hold the new value.
    handler.callHolding ([&] { program (9) (instance); });
    check.equal (instance.controller->getParamNormalized (programId), 9 / lastProgram,
                 "program 9: the program parameter read back as the call returns");
    handler.callHolding ([&] { instance.controller->setParamNormalized (gateId, 0.3); });
    // The check demands 0.0 back after 0.3 was sent, not the value as sent.
    check.equal (instance.controller->getParamNormalized (gateId), 0.0,
                 "Gate Step 1 sent 0.3: read back as the call returns");
    runHostLoopUntilRestarted (handler);
    // Released only after the final restart has run, because loadSaved holds a raw pointer to this
    // stream.
    saved->release();
}
