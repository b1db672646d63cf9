"""QuickDial connects by itself, hides to the tray, is disconnected from its
tray menu and ends; then the dashboard starts as usual.
"""
from dashboard import TEXT_DISCONNECT, Dashboard
from facts import check, lock_holders, lock_is_free, wait_for
from runs_connection import close_dashboard, start_dashboard


def quickdial_then_dashboard(run):
    quick = run.start("QuickDial")
    wait_for(lambda: "QuickDial" in quick.windows() or not quick.alive(), 30, "QuickDial's window")
    quick.expect_running("at its start")
    run.shot("quickdial-started")
    run.wait_card(lambda c: c.dial().get("state") == "online", 45, "QuickDial to bring the card online")
    # Connected: the window goes to the tray.
    wait_for(lambda: not quick.windows(), 15, "QuickDial's window to hide once connected")
    check(quick.tray_icons(), "QuickDial shows no tray icon while connected")
    run.shot("quickdial-in-tray")

    Dashboard(run, quick).tray_menu(TEXT_DISCONNECT)
    run.wait_card(lambda c: c.dial().get("state") == "idle", 20, "the card's data call to end")
    quick.expect_exit(20, 0, "QuickDial after its tray Disconnect")
    check(lock_is_free(run.instance_lock),
          f"QuickDial ended but the one-instance lock is held by {lock_holders(run.instance_lock)}")
    check(len(run.connection_records()) == 1, "QuickDial's connection was not recorded")
    # QuickDial powers the card off as it ends; a powered-off card answers
    # nothing until it is plugged in again, as the user does.
    check(run.card.status().get("power") == "off", "QuickDial left the card powered on")
    run.card.ask("power on")

    # The dashboard starts now that QuickDial is gone.
    dash = start_dashboard(run)
    run.shot("dashboard-after-quickdial")
    check(len(run.connection_records()) == 1, "the dashboard lost QuickDial's record")
    close_dashboard(run, dash)
