#!/usr/bin/env python3
"""Adds an 800 x 600 mode to the X server's first output through RandR and holds it (a mode a client made
lives as long as that client's connection) until standard input closes. Prints "ready" once it is there."""
import ctypes
import ctypes.util
import sys

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xrr = ctypes.CDLL(ctypes.util.find_library("Xrandr"))


class ModeInfo(ctypes.Structure):
    _fields_ = [("id", ctypes.c_ulong), ("width", ctypes.c_uint), ("height", ctypes.c_uint),
                ("dotClock", ctypes.c_ulong)] + [(n, ctypes.c_uint) for n in (
                    "hSyncStart", "hSyncEnd", "hTotal", "hSkew", "vSyncStart", "vSyncEnd", "vTotal")] + [
                ("name", ctypes.c_char_p), ("nameLength", ctypes.c_uint), ("modeFlags", ctypes.c_ulong)]


class Resources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong),
                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.POINTER(ctypes.c_ulong)),
                ("noutput", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xrr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xrr.XRRGetScreenResources.restype = ctypes.POINTER(Resources)
xrr.XRRCreateMode.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ModeInfo)]
xrr.XRRCreateMode.restype = ctypes.c_ulong
xrr.XRRAddOutputMode.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
output = xrr.XRRGetScreenResources(display, root).contents.outputs[0]
mode = ModeInfo(0, 800, 600, 38250000, 832, 912, 1024, 0, 603, 607, 624, b"800x600", 7, 0)
xrr.XRRAddOutputMode(display, output, xrr.XRRCreateMode(display, root, ctypes.byref(mode)))
x11.XSync(display, 0)
print("ready", flush=True)
sys.stdin.read()
